#include "text/Pattern_Finder.h"

#include <array>

#include "text/Case_Fold.h"

namespace tq {

namespace {
constexpr std::array<uint8_t, 256> Make_Identity() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
  return t;
}
constexpr std::array<uint8_t, 256> kIdentity = Make_Identity();

// The bytes that fold to each byte (at most two in the Windows-1252 table).
struct Fold_Sources {
  uint8_t bytes[256][Byte_Set_Finder::kMax_Bytes] = {};
  uint8_t count[256] = {};
};
constexpr Fold_Sources Make_Fold_Sources() {
  Fold_Sources f{};
  for (int b = 0; b < 256; ++b) {
    const uint8_t u = kUpper_1252[b];
    f.bytes[u][f.count[u]++] = static_cast<uint8_t>(b);
  }
  return f;
}
constexpr Fold_Sources kFold_Sources = Make_Fold_Sources();
static_assert([] {
  for (int b = 0; b < 256; ++b)
    if (kFold_Sources.count[b] > Byte_Set_Finder::kMax_Bytes) return false;
  return true;
}());
}  // namespace

void Pattern_Finder::Reset(std::string_view pattern, bool ignore_case) {
  map_ = ignore_case ? kUpper_1252.data() : kIdentity.data();
  pattern_.resize(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern_[i] = static_cast<char>(map_[static_cast<uint8_t>(pattern[i])]);
  const size_t n = pattern_.size();
  border_.assign(n + 1, 0);
  for (size_t q = 1, k = 0; q < n; ++q) {
    while (k > 0 && pattern_[q] != pattern_[k]) k = border_[k];
    if (pattern_[q] == pattern_[k]) ++k;
    border_[q + 1] = static_cast<uint32_t>(k);
  }
  const uint8_t head = static_cast<uint8_t>(pattern_[0]);
  if (ignore_case) first_.Reset(kFold_Sources.bytes[head], kFold_Sources.count[head]);
  else first_.Reset(&head, 1);
}

size_t Pattern_Finder::Find(const char* data, size_t n, size_t from) const {
  const auto* t = reinterpret_cast<const uint8_t*>(data);
  const auto* p = reinterpret_cast<const uint8_t*>(pattern_.data());
  const size_t m = pattern_.size();
  size_t q = 0;
  for (size_t i = from; i < n;) {
    if (q == 0) {
      // Nothing matched yet: jump to the next byte that can open an occurrence.
      i = static_cast<size_t>(first_.Find(t + i, t + n) - t);
      if (n - i < m || i >= n) return kNone;
      q = 1;
      ++i;
    } else {
      const uint8_t c = map_[t[i]];
      while (q > 0 && p[q] != c) q = border_[q];
      if (p[q] == c) ++q;
      ++i;
    }
    if (q == m) return i - m;
  }
  return kNone;
}

}  // namespace tq
