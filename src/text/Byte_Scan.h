// Fast forward scans for the first byte out of a small set, and short copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

// A set of up to four byte values, found with vector compares where the target has them.
class Byte_Set_Finder {
 public:
  static constexpr int kMax_Bytes = 4;

  // bytes[0, count) are the members; count is 1 to kMax_Bytes.
  void Reset(const uint8_t* bytes, int count) {
    count_ = count;
    for (int i = 0; i < kMax_Bytes; ++i) bytes_[i] = bytes[i < count ? i : 0];
  }
  int Count() const { return count_; }

  // The first p in [p, end) holding a member, or end.
  const uint8_t* Find(const uint8_t* p, const uint8_t* end) const {
    if (count_ == 1) {
      const void* hit = std::memchr(p, bytes_[0], static_cast<size_t>(end - p));
      return hit ? static_cast<const uint8_t*>(hit) : end;
    }
#if defined(__SSE2__)
    const __m128i b0 = _mm_set1_epi8(static_cast<char>(bytes_[0]));
    const __m128i b1 = _mm_set1_epi8(static_cast<char>(bytes_[1]));
    const __m128i b2 = _mm_set1_epi8(static_cast<char>(bytes_[2]));
    const __m128i b3 = _mm_set1_epi8(static_cast<char>(bytes_[3]));
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, b0), _mm_cmpeq_epi8(v, b1));
      m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, b2), _mm_cmpeq_epi8(v, b3)));
      const int mask = _mm_movemask_epi8(m);
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
      p += 16;
    }
#endif
    for (; p < end; ++p)
      if (*p == bytes_[0] || *p == bytes_[1] || *p == bytes_[2] || *p == bytes_[3]) return p;
    return end;
  }

 private:
  uint8_t bytes_[kMax_Bytes] = {};
  int count_ = 1;
};

// Copies n bytes to out and returns the end; short runs, common in rebuilt units, by a loop.
inline char* Copy_Bytes(char* out, const char* p, size_t n) {
  if (n <= 8) {
    for (size_t i = 0; i < n; ++i) out[i] = p[i];
  } else {
    std::memcpy(out, p, n);
  }
  return out + n;
}

}  // namespace tq
