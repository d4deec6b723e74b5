// Finding the line feeds of a long text in order, 64 bytes at a time.
//
// A page of tens of megabytes holds about a line every 60 bytes; one memchr call per
// line costs more in calls than in scanning. Lf_Finder turns each 64-byte block into a
// bit mask once and hands out the set bits.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

// Bit i set when block[i] == byte, for the 64 bytes at block (all readable).
inline uint64_t Byte_Mask_64(const char* block, char byte) {
#if defined(__SSE2__)
  const __m128i b = _mm_set1_epi8(byte);
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, b)))) << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(block[i] == byte) << i;
  return mask;
#endif
}

// The same for the count (below 64) bytes at block.
inline uint64_t Byte_Mask_Tail(const char* block, size_t count, char byte) {
  uint64_t mask = 0;
  for (size_t i = 0; i < count; ++i) mask |= static_cast<uint64_t>(block[i] == byte) << i;
  return mask;
}

// Positions of one byte value in text[0, size), asked for in increasing order.
class Byte_Finder {
 public:
  Byte_Finder(const char* text, size_t size, char byte) : text_(text), size_(size), byte_(byte) { Load(0); }

  // The first position at or after from holding the byte, or size. from never goes back
  // past a position given before.
  size_t Next(size_t from) {
    if (from >= block_ + 64) {
      if (from >= size_) return size_;
      Load(from & ~static_cast<size_t>(63));
    }
    uint64_t mask = mask_ & (~uint64_t{0} << (from - block_));
    while (mask == 0) {
      if (block_ + 64 >= size_) return size_;
      Load(block_ + 64);
      mask = mask_;
    }
    return block_ + static_cast<size_t>(__builtin_ctzll(mask));
  }

 private:
  void Load(size_t block) {
    block_ = block;
    mask_ = size_ - block >= 64 ? Byte_Mask_64(text_ + block, byte_)
                                : Byte_Mask_Tail(text_ + block, size_ - block, byte_);
  }
  const char* text_;
  size_t size_;
  char byte_;
  size_t block_ = 0;   // start of the block the mask describes, a multiple of 64
  uint64_t mask_ = 0;
};

}  // namespace tq
