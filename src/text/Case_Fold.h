// The Windows-1252 case table that every case-insensitive comparison uses, in every locale.
#pragma once

#include <array>
#include <cstdint>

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
template <const std::array<uint8_t, 256>& kFold>
constexpr std::array<uint8_t, 256> Make_Partner_Table() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = static_cast<uint8_t>(b);
    for (int x = 0; x < 256; ++x)
      if (x != b && kFold[x] == kFold[b]) t[b] = static_cast<uint8_t>(x);
  }
  return t;
}
}  // namespace detail

// Upper-case counterpart of every byte (a-z, 0xE0-0xFE but 0xF7, 0x9A, 0x9C, 0x9E, 0xFF change).
inline constexpr std::array<uint8_t, 256> kUpper_1252 = detail::Make_Upper_Table();
// A-Z lowered, every other byte itself.
inline constexpr std::array<uint8_t, 256> kLower_Ascii = detail::Make_Lower_Ascii_Table();

// The other byte that folds like b (b itself when there is none); no class has three members.
inline constexpr std::array<uint8_t, 256> kPartner_1252 = detail::Make_Partner_Table<kUpper_1252>();
inline constexpr std::array<uint8_t, 256> kPartner_Lower_Ascii =
    detail::Make_Partner_Table<kLower_Ascii>();

inline char Upper_1252(char c) { return static_cast<char>(kUpper_1252[static_cast<uint8_t>(c)]); }
inline char Lower_Ascii_Char(char c) {
  return static_cast<char>(kLower_Ascii[static_cast<uint8_t>(c)]);
}

}  // namespace tq
