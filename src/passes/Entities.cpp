#include "passes/Entities.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "Tq_Failure.h"
#include "text/Byte_Vector.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Piece_Sharing.h"
#include "text/String_Fill.h"

namespace tq {

std::vector<Replace_Step> Entity_Steps() {
  std::vector<Replace_Step> steps;
  for (const TReplaceRec& row : Entity_Table)
    steps.push_back(Replace_Step{std::string(row.search), std::string(row.replacement), false});
  return steps;
}

namespace {

[[noreturn]] void Throw_Too_Large() {
  throw Tq_Failure("page too large", "Apply_Entity_Table", "The page would grow past 1 GiB.");
}

}  // namespace

namespace {

// The bytes a letter of a UTF-8 text can start with, from the letter rows: the lead of each
// letter's two-byte form (C3 for every code point from C0 on), and each letter's own byte.
struct Letter_Starts {
  uint8_t bytes[2 * kLetter_Rows] = {};
  int count = 0;
};
constexpr Letter_Starts Make_Letter_Starts() {
  Letter_Starts starts;
  auto add = [&](uint8_t b) {
    for (int k = 0; k < starts.count; ++k)
      if (starts.bytes[k] == b) return;
    starts.bytes[starts.count++] = b;
  };
  for (size_t k = 0; k < kLetter_Rows; ++k) {
    const auto code = static_cast<uint8_t>(Entity_Table[k].search[0]);
    add(static_cast<uint8_t>(0xC0 | code >> 6));
    add(code);
  }
  return starts;
}
constexpr Letter_Starts kLetter_Starts = Make_Letter_Starts();
static_assert(kLetter_Starts.bytes[0] == 0xC3, "every letter's two-byte form starts with C3");

// The first position from at on holding one of kLetter_Starts, or text.size(); 16 bytes at
// a time (none of them ever stands inside another character: they are no continuation bytes).
size_t Next_Letter_Start(std::string_view text, size_t at) {
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  using namespace bytes;
  for (; at + 16 <= n; at += 16) {
    const Vector v = Load(t + at);
    Vector hit = Equal(v, Splat(kLetter_Starts.bytes[0]));
    for (int k = 1; k < kLetter_Starts.count; ++k)
      hit = Or(hit, Equal(v, Splat(kLetter_Starts.bytes[k])));
    if (const uint32_t mask = Mask(hit)) return at + static_cast<size_t>(std::countr_zero(mask));
  }
  for (; at < n; ++at)
    for (int k = 0; k < kLetter_Starts.count; ++k)
      if (t[at] == kLetter_Starts.bytes[k]) return at;
  return n;
}

// True when the letter start text[at] (not C3) begins no sequence of its lead's length, any
// continuation bytes counted (C0 to DF lead two bytes, E0 to EF three, F0 to F4 four, F5 and up
// none): E4 leads three bytes, C4, D6, DC and DF two, F6 and FC none.
bool Lone_Letter_Byte(std::string_view text, size_t at) {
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
template <typename On_Letter>
void For_Each_Utf8_Letter(std::string_view text, On_Letter&& on_letter) {
  // The letters' Windows-1252 bytes are their code points; below U+0100 a code point c from
  // C0 on is C3, c - 40 in UTF-8.
  static const auto entity = [] {
    std::array<std::string_view, 256> e{};
    for (size_t k = 0; k < kLetter_Rows; ++k)
      e[static_cast<unsigned char>(Entity_Table[k].search[0])] = Entity_Table[k].replacement;
    return e;
  }();
  const size_t n = text.size();
  for (size_t at = Next_Letter_Start(text, 0); at < n; at = Next_Letter_Start(text, at)) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == 0xC3) {
      // A C3 and a continuation byte are one character wherever they stand.
      const auto next = at + 1 < n ? static_cast<unsigned char>(text[at + 1]) : 0;
      const std::string_view letter = entity[static_cast<unsigned char>(next + 0x40)];
      if ((next & 0xC0) == 0x80 && !letter.empty()) {
        on_letter(at, letter, size_t{2});
        at += 2;
        continue;
      }
    } else if (Lone_Letter_Byte(text, at)) {
      on_letter(at, entity[lead], size_t{1});
    }
    ++at;
  }
}

}  // namespace

bool Utf8_Letter_Entities(std::string_view text, size_t max_bytes, std::string& out,
                          Platform* platform, size_t piece_bytes) {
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
        For_Each_Utf8_Letter(part(k), [&](size_t, std::string_view entity, size_t skip) {
          changed = true;
          grown += entity.size() - skip;
        });
        size = pieces[k].to - pieces[k].from + grown;
        return changed;
      },
      [&](size_t k, char* p) {
        const std::string_view bytes = part(k);
        size_t copied = 0;  // bytes before this are written
        For_Each_Utf8_Letter(bytes, [&](size_t where, std::string_view entity, size_t skip) {
          std::memcpy(p, bytes.data() + copied, where - copied);
          p += where - copied;
          std::memcpy(p, entity.data(), entity.size());
          p += entity.size();
          copied = where + skip;
        });
        std::memcpy(p, bytes.data() + copied, bytes.size() - copied);
      },
      [] { Throw_Too_Large(); }, out);
}

void Apply_Entity_Table(Line_List& source, const Entity_Options& options) {
  // Exact bytes: the charset is the page's, and no row compares by it.
  const Replace_Step_List steps(Entity_Steps(), *options.charset);
  const Replace_Step_List sign_steps(
      [] {
        std::vector<Replace_Step> rows = Entity_Steps();
        rows.erase(rows.begin(), rows.begin() + kLetter_Rows);
        return rows;
      }(),
      *options.charset);
  // Lines holding breaks of their own are split by the first row, as every row rebuilds the
  // list; split first, the rows run over the page in one go.
  source.Normalise_Lines();
  // Every row's replacement is longer than its search, so the engine may share a long page out
  // in pieces.
  const Replace_Sharing sharing{options.platform, std::max<size_t>(options.chunk_bytes, 1)};
  try {
    if (options.charset->letters == Letter_Bytes::kUtf8) {
      // The letters' bytes are not ASCII, so the lines stay as they are.
      std::string text;
      if (Utf8_Letter_Entities(source.Get_Joined_Text(), options.max_bytes, text, options.platform,
                               options.chunk_bytes))
        source.Take_Joined_Text(std::move(text));
      Apply_Steps(source, sign_steps, options.max_bytes, sharing);
    } else {
      Apply_Steps(source, steps, options.max_bytes, sharing);
    }
  } catch (const Tq_Failure& failure) {
    if (failure.Kind() != "page too large") throw;
    Throw_Too_Large();
  }
}

}  // namespace tq
