// The case tables: Windows-1252's, fixed, and the run's, which every case-insensitive comparison
// uses (the platform answers it once at start; the Windows-1252 table until then).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tq {

namespace detail {
constexpr std::array<uint8_t, 256> Make_Upper_Table() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<uint8_t>(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) t[b] = static_cast<uint8_t>(b - 0x20);
  t[0x9A] = 0x8A;
  t[0x9C] = 0x8C;
  t[0x9E] = 0x8E;
  t[0xFF] = 0x9F;
  return t;
}
constexpr std::array<uint8_t, 256> Make_Lower_Ascii_Table() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<uint8_t>(b + 0x20);
  return t;
}
}  // namespace detail

// Upper-case counterpart of every byte (a-z, 0xE0-0xFE but 0xF7, 0x9A, 0x9C, 0x9E, 0xFF change).
inline constexpr std::array<uint8_t, 256> kUpper_1252 = detail::Make_Upper_Table();
// A-Z lowered, every other byte itself.
inline constexpr std::array<uint8_t, 256> kLower_Ascii = detail::Make_Lower_Ascii_Table();

// An upper-case table with what the searches need to know of it: bytes fold alike when their
// upper cases are equal.
struct Case_Table {
  std::array<uint8_t, 256> upper{};
  // The other byte that folds like b, b itself when there is none; only meant when pairs.
  std::array<uint8_t, 256> partner{};
  bool pairs = true;  // no three bytes fold alike
};

constexpr Case_Table Make_Case_Table(const std::array<uint8_t, 256>& upper) {
  Case_Table t;
  t.upper = upper;
  int first[256] = {}, count[256] = {};  // by upper case: its first byte, how many fold to it
  for (int b = 0; b < 256; ++b) {
    t.partner[b] = static_cast<uint8_t>(b);
    const uint8_t u = upper[b];
    if (count[u]++ == 0) {
      first[u] = b;
    } else {
      t.partner[b] = static_cast<uint8_t>(first[u]);
      t.partner[first[u]] = static_cast<uint8_t>(b);
    }
  }
  for (int u = 0; u < 256; ++u) t.pairs = t.pairs && count[u] <= 2;
  return t;
}

inline constexpr Case_Table kCase_1252 = Make_Case_Table(kUpper_1252);
inline constexpr Case_Table kCase_Lower_Ascii = Make_Case_Table(kLower_Ascii);
static_assert(kCase_1252.pairs && kCase_Lower_Ascii.pairs);

namespace detail {
inline constinit Case_Table run_case = kCase_1252;
}  // namespace detail

// The run's case table.
inline const Case_Table& Run_Case() { return detail::run_case; }
// Makes upper the run's case table: set before the run, while no other thread works, and kept.
inline void Set_Run_Case(const std::array<uint8_t, 256>& upper) {
  detail::run_case = Make_Case_Table(upper);
}
// The upper case of c by the run's table.
inline char Upper_Run(char c) {
  return static_cast<char>(detail::run_case.upper[static_cast<uint8_t>(c)]);
}
// Whether a and b are equal ignoring case by the run's table.
inline bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const uint8_t* upper = detail::run_case.upper.data();
  for (size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<uint8_t>(a[i])] != upper[static_cast<uint8_t>(b[i])]) return false;
  return true;
}
inline char Lower_Ascii_Char(char c) {
  return static_cast<char>(kLower_Ascii[static_cast<uint8_t>(c)]);
}

}  // namespace tq
