// Fast forward scans for the first byte out of a small set, and short copies.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/Byte_Vector.h"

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
    using namespace bytes;
    const Vector b0 = Splat(bytes_[0]), b1 = Splat(bytes_[1]), b2 = Splat(bytes_[2]),
                 b3 = Splat(bytes_[3]);
    while (end - p >= 16) {
      const Vector v = Load(p);
      const uint32_t mask =
          Mask(Or(Or(Equal(v, b0), Equal(v, b1)), Or(Equal(v, b2), Equal(v, b3))));
      if (mask != 0) return p + std::countr_zero(mask);
      p += 16;
    }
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
  if (n <= 64) {
    // The first and the last 32 bytes (overlapping when n is below 64), all loaded first.
    const size_t h = n <= 32 ? 16 : 32;
    const bytes::Vector a0 = bytes::Load(p), a1 = bytes::Load(p + h - 16);
    const bytes::Vector b0 = bytes::Load(p + n - h), b1 = bytes::Load(p + n - 16);
    bytes::Store(out, a0);
    bytes::Store(out + h - 16, a1);
    bytes::Store(out + n - h, b0);
    bytes::Store(out + n - 16, b1);
    return;
  }
  std::memmove(out, p, n);
}

}  // namespace tq
