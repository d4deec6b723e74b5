#include "text/Pattern_Finder.h"

#include <array>
#include <bit>
#include <string_view>

#include "text/Byte_Vector.h"
#include "text/Case_Fold.h"

namespace tq {

namespace {
constexpr std::array<uint8_t, 256> Make_Identity() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  return t;
}
constexpr std::array<uint8_t, 256> kIdentity = Make_Identity();

constexpr Case_Table kCase_Identity = Make_Case_Table(kIdentity);
// How seldom a byte appears in running text, higher for rarer: the letters by their
// frequency in English, blanks and line ends most often, other bytes seldom.
constexpr std::array<uint8_t, 256> Make_Rarity() {
  constexpr std::string_view kLetters = "etaoinshrdlcumwfgypbvkjxqz";
  std::array<uint8_t, 256> r{};
  for (int b = 0; b < 256; ++b) r[b] = static_cast<uint8_t>(kLetters.size() + 1);
  for (size_t rank = 0; rank < kLetters.size(); ++rank) {
    const auto lower = static_cast<uint8_t>(kLetters[rank]);
    r[lower] = r[lower - 32] = static_cast<uint8_t>(1 + rank);
  }
  for (uint8_t b : {' ', '\r', '\n', '\t'}) r[b] = 0;
  return r;
}
constexpr std::array<uint8_t, 256> kRarity = Make_Rarity();

}  // namespace

uint8_t* Pattern_Finder::Hold(size_t n) {
  size_ = n;
  if (n <= kInline) return inline_pattern_;
  long_pattern_.resize(n);
  long_border_.resize(n + 1);
  return long_pattern_.data();
}

void Pattern_Finder::Make_Borders(size_t count) {
  const uint8_t* p = Pattern();
  uint32_t* border = size_ <= kInline ? inline_border_ : long_border_.data();
  border[0] = border[1] = 0;
  for (size_t q = 1, k = 0; q < count; ++q) {
    while (k > 0 && p[q] != p[k]) k = border[k];
    if (p[q] == p[k]) ++k;
    border[q + 1] = static_cast<uint32_t>(k);
  }
}

void Pattern_Finder::Reset_Utf8(std::string_view pattern) {
  const size_t n = pattern.size();
  const auto* raw = reinterpret_cast<const uint8_t*>(pattern.data());
  // A window's first byte, when a continuation byte, folds to itself: its lead is not in the
  // window; its last, when C3 or C5, too: the byte it would pair with is not.
  first_raw_ = raw[0] >= 0x80 && raw[0] < 0xC0 ? raw[0] : -1;
  const size_t from = first_raw_ >= 0 ? 1 : 0;
  last_raw_ = n > from && (raw[n - 1] == 0xC3 || raw[n - 1] == 0xC5) ? raw[n - 1] : -1;
  const size_t to = last_raw_ >= 0 ? n - 1 : n;
  if (to <= from) {
    // No byte is left to fold: the pattern is its own bytes.
    Reset_Exact(pattern);
    return;
  }
  utf8_ = true;
  core_from_ = from;
  core_size_ = to - from;
  uint8_t* p = Hold(n);
  for (size_t j = 0; j < core_size_; ++j) p[j] = Upper_Utf8_At(raw, n, from + j);
  Make_Borders(core_size_);
  // The raw bytes that can fold to the core's first: an ASCII letter in either case, C5 also as
  // the C3 of the y diaeresis; a continuation byte folds from several, byte by byte.
  const uint8_t head = p[0];
  uint8_t spellings[2] = {head, head};
  if (head >= 'A' && head <= 'Z') spellings[1] = static_cast<uint8_t>(head + 0x20);
  if (head == 0xC5) spellings[1] = 0xC3;
  probe_ = 0;
  scan_each_ = head >= 0x80 && head < 0xC0;
  first_.Reset(spellings, spellings[0] == spellings[1] ? 1 : 2);
}

void Pattern_Finder::Reset(std::string_view pattern, Fold fold, const Charset& charset) {
  utf8_ = false;
  if (fold == Fold::kCase && Needs_Letter_Fold(pattern, charset)) {
    Reset_Utf8(pattern);
    return;
  }
  const Case_Table& table = fold == Fold::kCase         ? *charset.case_table
                            : fold == Fold::kAscii_Case ? kCase_Lower_Ascii
                                                        : kCase_Identity;
  map_ = table.upper.data();
  const size_t n = pattern.size();
  uint8_t* p = Hold(n);
  for (size_t i = 0; i < n; ++i) p[i] = map_[static_cast<uint8_t>(pattern[i])];
  Make_Borders(n);
  const uint8_t head = p[0];
  probe_ = 0;
  scan_each_ = false;
  if (!table.pairs) {
    // Some bytes fold in threes or more: the first byte alone, by the set of its spellings
    // where they are few, else byte by byte.
    uint8_t spellings[Byte_Set_Finder::kMax_Bytes];
    int count = 0;
    for (int b = 0; b < 256; ++b)
      if (map_[b] == head && count++ < Byte_Set_Finder::kMax_Bytes)
        spellings[count - 1] = static_cast<uint8_t>(b);
    scan_each_ = count > Byte_Set_Finder::kMax_Bytes;
    if (!scan_each_) first_.Reset(spellings, count);
    return;
  }
  // Both spellings of a byte: itself and its partner (the same byte twice when it has none).
  const auto raw = [&](size_t j) { return static_cast<uint8_t>(pattern[j]); };
  first_bytes_[0] = raw(0);
  first_bytes_[1] = table.partner[raw(0)];
  first_.Reset(first_bytes_, first_bytes_[0] == first_bytes_[1] ? 1 : 2);
  // The probe: the rarest byte unlike the first (by how often it appears in text), the
  // last of equals, so that common letters and runs of names sharing a head stop less.
  for (size_t j = n; j-- > 1;)
    if (p[j] != p[0] && (probe_ == 0 || kRarity[p[j]] > kRarity[p[probe_]])) probe_ = j;
  probe_bytes_[0] = raw(probe_);
  probe_bytes_[1] = table.partner[raw(probe_)];
}

size_t Pattern_Finder::Skip(const uint8_t* t, size_t i, size_t n) const {
  if (scan_each_) {
    while (i < n && map_[t[i]] != Pattern()[0]) ++i;
    return i;
  }
  if (probe_ == 0) return static_cast<size_t>(first_.Find(t + i, t + n) - t);
  const size_t j = probe_;
  if (i + j + 16 <= n) {  // a short line is looked at byte by byte at once
    using namespace bytes;
    const Vector f0 = Splat(first_bytes_[0]), f1 = Splat(first_bytes_[1]);
    const Vector p0 = Splat(probe_bytes_[0]), p1 = Splat(probe_bytes_[1]);
    for (; i + j + 16 <= n; i += 16) {
      const Vector a = Load(t + i), b = Load(t + i + j);
      const uint32_t mask =
          Mask(And(Or(Equal(a, f0), Equal(a, f1)), Or(Equal(b, p0), Equal(b, p1))));
      if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
    }
  }
  // The rest: from one spelling of the first byte to the next.
  for (; i + j < n; ++i) {
    i = static_cast<size_t>(first_.Find(t + i, t + n - j) - t);
    if (i + j >= n) break;
    if (t[i + j] == probe_bytes_[0] || t[i + j] == probe_bytes_[1]) return i;
  }
  return n;
}

size_t Pattern_Finder::Find_Utf8(const uint8_t* t, size_t n, size_t from) const {
  const uint8_t* p = Pattern();
  const uint32_t* border = Border();
  const size_t m = size_, c = core_size_;
  size_t q = 0;
  for (size_t k = from + core_from_; k < n; ++k) {
    if (q == 0 && !scan_each_) {
      k = static_cast<size_t>(first_.Find(t + k, t + n) - t);
      if (k >= n) return kNone;
    }
    const uint8_t x = Upper_Utf8_At(t, n, k);
    while (q > 0 && p[q] != x) q = border[q];
    if (p[q] == x) ++q;
    if (q == c) {
      const size_t i = k + 1 - c - core_from_;  // where the window starts
      if (n - i < m) return kNone;
      if ((first_raw_ < 0 || t[i] == first_raw_) && (last_raw_ < 0 || t[i + m - 1] == last_raw_))
        return i;
      q = border[q];
    }
  }
  return kNone;
}

size_t Pattern_Finder::Find(const char* data, size_t n, size_t from) const {
  const auto* t = reinterpret_cast<const uint8_t*>(data);
  const uint8_t* p = Pattern();
  const uint32_t* border = Border();
  const size_t m = size_;
  if (from >= n || n - from < m) return kNone;
  if (utf8_) return Find_Utf8(t, n, from);
  size_t q = 0;
  for (size_t i = from; i < n;) {
    if (q == 0) {
      // Nothing matched yet: jump to the next place that can open an occurrence (often the
      // very next byte, when occurrences are dense).
      if (map_[t[i]] != p[0] ||
          (probe_ != 0 && (i + probe_ >= n || map_[t[i + probe_]] != p[probe_])))
        i = Skip(t, i, n);
      if (i >= n || n - i < m) return kNone;
      q = 1;
      ++i;
    } else {
      const uint8_t c = map_[t[i]];
      while (q > 0 && p[q] != c) q = border[q];
      if (p[q] == c) ++q;
      ++i;
    }
    if (q == m) return i - m;
  }
  return kNone;
}

}  // namespace tq
