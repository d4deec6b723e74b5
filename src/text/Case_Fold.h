// The case tables: Windows-1252's, fixed, and the system's, which a Windows-1252 page's
// case-insensitive comparisons use (text/Charset.h holds every charset's rules); the UTF-8 letters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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
// a-z raised, every other byte itself.
inline constexpr std::array<uint8_t, 256> kUpper_Ascii = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
  return t;
}();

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
inline constinit Case_Table system_case = kCase_1252;
}  // namespace detail

// The case table of a Windows-1252 page: the system's (the platform answers it once at start,
// while no other thread works; the Windows-1252 table until then), fixed from then on.
inline const Case_Table& System_Case() { return detail::system_case; }
// Makes upper the system's case table: set at start and kept.
inline void Set_System_Case(const std::array<uint8_t, 256>& upper) {
  detail::system_case = Make_Case_Table(upper);
}
// The upper case of c by the system's table.
inline char Upper_System(char c) {
  return static_cast<char>(detail::system_case.upper[static_cast<uint8_t>(c)]);
}

// UTF-8 letters. The lower-case letters Windows-1252 folds are, in UTF-8, C3 A0-BE (but the
// division sign C3 B7), C3 BF, and C5 A1, C5 93, C5 BE; their capitals are C3 80-9E (but C3 97),
// C5 B8, C5 A0, C5 92, C5 BD. Each form is two bytes, so folding keeps every length and
// position, and a byte's fold depends on its neighbours only: a C3 or C5 lead followed by a
// continuation byte is always one character, wherever it stands.

// The upper-case counterpart of t[k] in t[0, n) read as UTF-8.
inline uint8_t Upper_Utf8_At(const uint8_t* t, size_t n, size_t k) {
  const uint8_t b = t[k];
  if (b < 0x80) return kUpper_1252[b];                             // the ASCII letters
  if (b == 0xC3) return k + 1 < n && t[k + 1] == 0xBF ? 0xC5 : b;  // y diaeresis: C5 B8
  if (b >= 0xC0 || k == 0) return b;
  const uint8_t lead = t[k - 1];
  if (lead == 0xC3) {
    if (b == 0xBF) return 0xB8;
    return b >= 0xA0 && b != 0xB7 ? static_cast<uint8_t>(b - 0x20) : b;
  }
  if (lead == 0xC5 && (b == 0xA1 || b == 0x93 || b == 0xBE)) return static_cast<uint8_t>(b - 1);
  return b;
}
// text with every byte replaced by its upper-case counterpart in UTF-8.
inline std::string Upper_Utf8(std::string_view text) {
  std::string out(text.size(), '\0');
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t k = 0; k < text.size(); ++k)
    out[k] = static_cast<char>(Upper_Utf8_At(t, text.size(), k));
  return out;
}
// True when a search needs the UTF-8 letter fold, not the ASCII one: it holds a C3 or C5 byte,
// a letter's lead. Any other search is equal to a text ignoring case exactly when their ASCII
// letters fold alike and every other byte is equal (a text holding a C3 or C5 upper-cases to
// one that holds one).
inline bool Needs_Utf8_Fold(std::string_view search) {
  return search.find_first_of("\xC3\xC5") != std::string_view::npos;
}

// Bytes that fold alike in some neighbours in a UTF-8 page, as one table: the ASCII letters,
// C3 with C5, and every continuation byte with those its letters fold to (80 A0 81 A1 in one
// class: A1 folds to 81 after C3 and to A0 after C5). Two texts equal ignoring case are equal
// by it; the converse is checked byte by byte.
inline constexpr std::array<uint8_t, 256> kUtf8_Fold_Cover = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  auto find = [&](int b) {
    while (t[b] != b) b = t[b];
    return b;
  };
  auto join = [&](int a, int b) {
    const int x = find(a), y = find(b);
    if (x != y) t[std::max(x, y)] = static_cast<uint8_t>(std::min(x, y));
  };
  for (int b = 'a'; b <= 'z'; ++b) join(b, b - 0x20);
  join(0xC3, 0xC5);
  for (int b = 0xA0; b <= 0xBE; ++b)
    if (b != 0xB7) join(b, b - 0x20);
  join(0xBF, 0xB8);
  join(0xA1, 0xA0);
  join(0x93, 0x92);
  join(0xBE, 0xBD);
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(find(b));
  return t;
}();

inline char Lower_Ascii_Char(char c) {
  return static_cast<char>(kLower_Ascii[static_cast<uint8_t>(c)]);
}

}  // namespace tq
