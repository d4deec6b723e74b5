#include "text/Text_Ops.h"

#include <array>
#include <atomic>
#include <cstring>
#include <new>

#include "text/Case_Fold.h"
#include "text/Pattern_Finder.h"

namespace tq {

namespace {

std::string Replace_Generic(std::string_view text, std::string_view search,
                            std::string_view replacement, bool ignore_case,
                            const Charset& charset) {
  if (search.empty()) return std::string(text);
  Pattern_Finder finder;
  finder.Reset(search, ignore_case, charset);
  const size_t first = finder.Find(text.data(), text.size(), 0);
  if (first == Pattern_Finder::kNone) return std::string(text);
  std::string result;
  Replace_Matches(text, finder, first, replacement, text.size(), result);
  return result;
}

}  // namespace

std::string Lower_Ascii(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Lower_Ascii_Char(c);
  return s;
}

std::string Upper_Locale(std::string_view text, const Charset& charset) {
  return Upper_Text(text, charset);
}

// The result is a view into text and lives no longer than its bytes. Bytes are compared unsigned,
// so those from 128 up are kept.
std::string_view Trim_Text(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<uint8_t>(text[b]) <= 32) ++b;
  while (e > b && static_cast<uint8_t>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

bool Is_Blank(std::string_view text) {
  for (char c : text)
    if (static_cast<uint8_t>(c) > 32) return false;
  return true;
}

size_t Text_Pos(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty()) return 0;
  Pattern_Finder finder;
  finder.Reset_Exact(pattern);
  const size_t p = finder.Find(text.data(), text.size(), 0);
  return p == Pattern_Finder::kNone ? 0 : p + 1;
}

std::string Sub_Text(std::string_view text, int64_t start, int64_t count) {
  // Moving start up does not shorten count: start -1 with count 2 on "abcd" gives "ab".
  if (start < 1) start = 1;
  const int64_t len = static_cast<int64_t>(text.size());
  if (start > len || count < 0) return std::string();
  // Compared with what is left, because start + count could overflow for a huge count.
  if (count > len - start + 1) count = len - start + 1;
  return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::string Delete_Text(std::string_view text, int64_t start, int64_t count) {
  const int64_t len = static_cast<int64_t>(text.size());
  std::string s(text);
  // Unlike in Sub_Text, a start below 1 is not moved up: nothing is deleted.
  if (start < 1 || start > len || count <= 0) return s;
  if (count > len - start + 1) count = len - start + 1;
  s.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  return s;
}

std::string Insert_Text(std::string_view piece, std::string_view text, int64_t position) {
  const int64_t len = static_cast<int64_t>(text.size());
  if (position < 1) position = 1;
  // Position len + 1 appends.
  if (position > len + 1) position = len + 1;
  std::string s(text);
  s.insert(static_cast<size_t>(position - 1), piece);
  return s;
}

// Only leading spaces are skipped; any other stray character, a trailing space included, gives
// fallback.
int32_t Int_Or_Default(std::string_view text, int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);
  if (rest.empty()) return fallback;
  auto hex_value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  size_t prefix = 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
    prefix = 1;
  else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
    prefix = 2;
  if (prefix > 0) {
    std::string_view digits = rest.substr(prefix);
    if (digits.empty()) return fallback;
    uint64_t v = 0;
    int significant = 0;
    for (char c : digits) {
      int h = hex_value(c);
      if (h < 0) return fallback;
      // Leading zeros are free; at most eight digits count from the first nonzero one, so v fits
      // 32 bits.
      if (v != 0 || h != 0) ++significant;
      if (significant > 8) return fallback;
      v = v * 16 + static_cast<uint64_t>(h);
    }
    // The 32 bits are taken as two's complement: $FFFFFFFF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  bool negative = false;
  if (rest[0] == '+' || rest[0] == '-') {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return fallback;
  int64_t v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return fallback;
    v = v * 10 + (c - '0');
    // Checked at each digit, so v cannot overflow however long the text. 2147483648 itself passes,
    // as the magnitude of the lowest int32_t; without a minus the range check below turns it down.
    if (v > 2147483648LL) return fallback;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return fallback;
  return static_cast<int32_t>(v);
}

std::string Int_To_Text(int32_t value) { return std::to_string(value); }

std::string Repeat_Char(char c, int64_t count) {
  return count <= 0 ? std::string() : std::string(static_cast<size_t>(count), c);
}

std::string Normalise_Line_Breaks(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      s += "\r\n";
      // A CR LF pair is one break, so its LF is skipped; LF CR makes two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      s += "\r\n";
    } else {
      s += c;
    }
  }
  return s;
}

namespace {
// The directive names are looked for line after line: the finder of each is prepared once per
// thread and kept while fewer than 16 other needles came after it.
struct Finder_Cache {
  struct Kept {
    std::string needle;
    Pattern_Finder finder;
  };
  std::array<Kept, 16> kept;
  size_t next = 0;  // the slot taken next, in turn
};

// A thread's cache is reached from a fixed table, not held as a thread_local object: such an
// object registers its clean-up with the C library at its first use, and the C library ends
// the process when that registration finds no memory. Past the table's slots, or without
// memory for a cache, a thread makes its finder for each search.
constexpr size_t kCache_Slots = 64;
Finder_Cache* g_caches[kCache_Slots];
std::atomic<size_t> g_caches_taken{0};
thread_local Finder_Cache* tl_cache = nullptr;
thread_local bool tl_without_cache = false;

Finder_Cache* Thread_Cache() {
  if (tl_cache != nullptr || tl_without_cache) return tl_cache;
  const size_t slot = g_caches_taken.fetch_add(1);
  if (slot < kCache_Slots) g_caches[slot] = tl_cache = new (std::nothrow) Finder_Cache;
  tl_without_cache = tl_cache == nullptr;
  return tl_cache;
}
}  // namespace

size_t Find_Lower_Ascii(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty() || from > text.size() || needle.size() > text.size() - from)
    return std::string_view::npos;
  size_t p;
  if (Finder_Cache* cache = Thread_Cache()) {
    Finder_Cache::Kept* found = nullptr;
    for (Finder_Cache::Kept& k : cache->kept)
      if (k.needle.size() == needle.size() &&
          std::memcmp(k.needle.data(), needle.data(), needle.size()) == 0)
        found = &k;
    if (found == nullptr) {
      found = &cache->kept[cache->next];
      cache->next = (cache->next + 1) % cache->kept.size();
      found->needle.clear();  // a failure below leaves the slot matching nothing
      found->finder.Reset_Ascii_Case(needle);
      found->needle.assign(needle);
    }
    p = found->finder.Find(text.data(), text.size(), from);
  } else {
    Pattern_Finder finder;
    finder.Reset_Ascii_Case(needle);
    p = finder.Find(text.data(), text.size(), from);
  }
  return p == Pattern_Finder::kNone ? std::string_view::npos : p;
}

// first must be the finder's first match, or kNone for a count of 0. Matches do not overlap: "aa"
// in "aaaa" counts 2.
size_t Count_Matches(std::string_view text, const Pattern_Finder& finder, size_t first) {
  size_t count = 0;
  for (size_t p = first; p != Pattern_Finder::kNone;
       p = finder.Find(text.data(), text.size(), p + finder.Size()))
    ++count;
  return count;
}

// out is cleared first, so text and replacement must not view its bytes. room is only a
// reservation; out still grows past it. With first at kNone, text is copied unchanged.
void Replace_Matches(std::string_view text, const Pattern_Finder& finder, size_t first,
                     std::string_view replacement, size_t room, std::string& out) {
  out.clear();
  out.reserve(room);
  size_t done = 0;
  for (size_t p = first; p != Pattern_Finder::kNone;
       p = finder.Find(text.data(), text.size(), done)) {
    out.append(text.data() + done, p - done);
    out.append(replacement);
    // Searching resumes in the old text, so inserted bytes are never matched again: "a" to "aa"
    // turns "aba" into "aabaa".
    done = p + finder.Size();
  }
  out.append(text.data() + done, text.size() - done);
}

std::string Replace_All(std::string_view text, std::string_view search,
                        std::string_view replacement) {
  return Replace_Generic(text, search, replacement, false, kCharset_Windows_1252);
}

std::string Replace_All_NoCase(std::string_view text, std::string_view search,
                               std::string_view replacement, const Charset& charset) {
  return Replace_Generic(text, search, replacement, true, charset);
}

}  // namespace tq
