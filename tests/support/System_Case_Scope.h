// Makes a case table the system's for as long as the object lives, as the platform's answer at
// start would, then puts the previous one back.
#pragma once

#include <array>
#include <cstdint>

#include "text/Case_Fold.h"

namespace tq::testing {

class System_Case_Scope {
 public:
  explicit System_Case_Scope(const std::array<uint8_t, 256>& upper) { Set_System_Case(upper); }
  ~System_Case_Scope() { detail::system_case = saved_; }
  System_Case_Scope(const System_Case_Scope&) = delete;
  System_Case_Scope& operator=(const System_Case_Scope&) = delete;

 private:
  Case_Table saved_ = System_Case();
};

// Made-up tables that fold other bytes than Windows-1252 does.
// Pairs only: ASCII letters, "$" with "#", the umlaut A the other way round (its capital goes
// to the small letter), and the division sign with the multiplication sign.
inline std::array<uint8_t, 256> Made_Up_Pairs() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<uint8_t>(b - 0x20);
  t['$'] = '#';
  t[0xC4] = 0xE4;
  t[0xF7] = 0xD7;
  return t;
}
// Classes of three and more: the Windows-1252 table, with the feminine ordinal folding like
// a and A, the umlaut and ring A in both cases as one class of four, and the digits 1 to 6 as
// one class of six.
inline std::array<uint8_t, 256> Made_Up_Threes() {
  std::array<uint8_t, 256> t = kUpper_1252;
  t[0xAA] = 'A';
  for (int b : {0xC4, 0xE4, 0xC5, 0xE5}) t[b] = 0xC4;
  for (int b = '1'; b <= '6'; ++b) t[b] = '1';
  return t;
}

}  // namespace tq::testing
