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

// Moves n bytes from p to out, which may overlap: every byte is read before any is written.
// The short moves of a rebuilt page (a few dozen bytes each) stay out of the library call.
inline void Move_Bytes(char* out, const char* p, size_t n) {
  if (n <= 16) {
    if (n >= 8) {
      uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      std::memcpy(out, &a, 8);
      std::memcpy(out + n - 8, &b, 8);
    } else if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      std::memcpy(out, &a, 4);
      std::memcpy(out + n - 4, &b, 4);
    } else {
      char bytes[3];
      for (size_t i = 0; i < n; ++i) bytes[i] = p[i];
      for (size_t i = 0; i < n; ++i) out[i] = bytes[i];
    }
    return;
  }
#if defined(__SSE2__)
  if (n <= 64) {
    // The first and the last 32 bytes (overlapping when n is below 64), all loaded first.
    const size_t h = n <= 32 ? 16 : 32;
    __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + h - 16));
    __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - h));
    __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + h - 16), a1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - h), b0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), b1);
    return;
  }
#endif
  std::memmove(out, p, n);
}

}  // namespace tq
