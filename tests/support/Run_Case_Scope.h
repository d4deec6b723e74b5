// Makes a case table the run's for as long as the object lives, then puts the previous one back.
#pragma once

#include <array>
#include <cstdint>

#include "text/Case_Fold.h"

namespace tq::testing {

class Run_Case_Scope {
 public:
  explicit Run_Case_Scope(const std::array<uint8_t, 256>& upper) { Set_Run_Case(upper); }
  ~Run_Case_Scope() { Restore_Run_Rules(saved_); }
  Run_Case_Scope(const Run_Case_Scope&) = delete;
  Run_Case_Scope& operator=(const Run_Case_Scope&) = delete;

 protected:
  Run_Case_Scope() = default;

 private:
  Run_Rules saved_ = Current_Run_Rules();
};

// Makes the run's comparisons those of a UTF-8 page while the object lives.
class Run_Utf8_Scope : public Run_Case_Scope {
 public:
  Run_Utf8_Scope() { Set_Run_Utf8(true); }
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
