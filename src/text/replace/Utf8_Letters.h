// The letters of a UTF-8 text written as their entities: the engine's rewrite for the letters
// whose bytes a step cannot state (a lone byte counts as a letter only outside a valid sequence,
// which its neighbours decide). Pieces and the page limit are the engine's (Piece_Sharing).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "text/Byte_Vector.h"
#include "text/Piece_Sharing.h"

namespace tq {

// Letters below U+0100 from C0 on, each with its entity: the byte it has in Windows-1252 (its
// code point), and the bytes a letter of a UTF-8 text can start with: the lead of each letter's
// two-byte form (C3 for every code point from C0 on, first), and each letter's own byte.
struct Utf8_Letters {
  std::array<std::string_view, 256> entity{};
  uint8_t starts[32] = {};
  int count = 0;
};
// From rows whose search is a letter's one byte and whose replacement is its entity: the first
// count rows (at most 15).
template <typename Row, size_t N>
constexpr Utf8_Letters Make_Utf8_Letters(const Row (&rows)[N], size_t count) {
  Utf8_Letters letters;
  auto add = [&](uint8_t b) {
    for (int k = 0; k < letters.count; ++k)
      if (letters.starts[k] == b) return;
    letters.starts[letters.count++] = b;
  };
  for (size_t k = 0; k < count && k < N; ++k) {
    const auto code = static_cast<uint8_t>(rows[k].search[0]);
    letters.entity[code] = rows[k].replacement;
    add(static_cast<uint8_t>(0xC0 | code >> 6));
    add(code);
  }
  return letters;
}

namespace utf8_letters {

// The first position from at on holding one of kL's starts, or text.size(); 16 bytes at a time
// (none of them ever stands inside another character: they are no continuation bytes).
template <const Utf8_Letters& kL>
size_t Next_Start(std::string_view text, size_t at) {
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  using namespace bytes;
  for (; at + 16 <= n; at += 16) {
    const Vector v = Load(t + at);
    Vector hit = Equal(v, Splat(kL.starts[0]));
    for (int k = 1; k < kL.count; ++k) hit = Or(hit, Equal(v, Splat(kL.starts[k])));
    if (const uint32_t mask = Mask(hit)) return at + static_cast<size_t>(std::countr_zero(mask));
  }
  for (; at < n; ++at)
    for (int k = 0; k < kL.count; ++k)
      if (t[at] == kL.starts[k]) return at;
  return n;
}

// True when the letter start text[at] (not C3) begins no sequence of its lead's length, any
// continuation bytes counted (C0 to DF lead two bytes, E0 to EF three, F0 to F4 four, F5 and up
// none): E4 leads three bytes, C4, D6, DC and DF two, F6 and FC none.
inline bool Lone_Byte(std::string_view text, size_t at) {
  auto continues = [&](size_t k) {
    return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0xF5) return true;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  for (size_t k = 1; k < length; ++k)
    if (!continues(at + k)) return true;
  return false;
}

// Calls on_letter(at, entity, skip) for every letter of a UTF-8 text, in order: its two-byte
// form (skip 2) or a lone byte outside any valid sequence (skip 1).
template <const Utf8_Letters& kL, typename On_Letter>
void For_Each(std::string_view text, On_Letter&& on_letter) {
  // Below U+0100 a code point c from C0 on is C3, c - 40 in UTF-8.
  const size_t n = text.size();
  for (size_t at = Next_Start<kL>(text, 0); at < n; at = Next_Start<kL>(text, at)) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == 0xC3) {
      // A C3 and a continuation byte are one character wherever they stand.
      const auto next = at + 1 < n ? static_cast<unsigned char>(text[at + 1]) : 0;
      const std::string_view letter = kL.entity[static_cast<unsigned char>(next + 0x40)];
      if ((next & 0xC0) == 0x80 && !letter.empty()) {
        on_letter(at, letter, size_t{2});
        at += 2;
        continue;
      }
    } else if (Lone_Byte(text, at)) {
      on_letter(at, kL.entity[lead], size_t{1});
    }
    ++at;
  }
}

}  // namespace utf8_letters

// The letters of kL in a UTF-8 text replaced by their entities: a letter's two-byte form, and
// its one byte where it stands outside any valid sequence; the bytes of every other character
// stay. False, and out untouched, when there is no letter (a page is not copied for nothing).
// Calls too_large (which throws) when the text would grow past max_bytes. With a platform, a
// long text is worked on in pieces of about piece_bytes at the same time.
template <const Utf8_Letters& kL, typename Too_Large>
bool Replace_Utf8_Letters(std::string_view text, size_t max_bytes, std::string& out,
                          Platform* platform, size_t piece_bytes, Too_Large&& too_large) {
  // Pieces of about piece_bytes each end before an ASCII byte, which no character spans: each
  // holds the letters it would hold in the whole text. A first pass counts them, and the new
  // text is made once at its size, each piece written at its place; a text without a letter is
  // not copied.
  const std::vector<Text_Piece> pieces = Cut_Pieces(
      text, piece_bytes, [&](size_t to) { return static_cast<unsigned char>(text[to]) < 0x80; });
  auto part = [&](size_t k) { return text.substr(pieces[k].from, pieces[k].to - pieces[k].from); };
  return Rewrite_In_Pieces(
      text, pieces, platform, max_bytes,
      [&](size_t k, size_t& size) {
        // Counted here, not in size: pieces' sizes side by side would share cache lines.
        bool changed = false;
        size_t grown = 0;
        utf8_letters::For_Each<kL>(part(k), [&](size_t, std::string_view entity, size_t skip) {
          changed = true;
          grown += entity.size() - skip;
        });
        size = pieces[k].to - pieces[k].from + grown;
        return changed;
      },
      [&](size_t k, char* p) {
        const std::string_view bytes = part(k);
        size_t copied = 0;  // bytes before this are written
        utf8_letters::For_Each<kL>(bytes, [&](size_t where, std::string_view entity, size_t skip) {
          std::memcpy(p, bytes.data() + copied, where - copied);
          p += where - copied;
          std::memcpy(p, entity.data(), entity.size());
          p += entity.size();
          copied = where + skip;
        });
        std::memcpy(p, bytes.data() + copied, bytes.size() - copied);
      },
      too_large, out);
}

}  // namespace tq
