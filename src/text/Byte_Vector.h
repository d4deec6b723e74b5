// Sixteen bytes at a time: the one place that knows the processor.
//
// The scans of the text passes compare 16 bytes at once and turn the result into a bit mask.
// On x86 (SSE2) a Vector is one register and the table lookup is SSSE3's byte shuffle, used
// only where the running processor has it (Has_Table_Lookup). Elsewhere (WebAssembly too, whose
// compilers offer an SSE2 form but no processor to ask), and when TQ_PORTABLE is defined (the
// "portable" preset), the same operations run byte by byte with the same results, so every
// caller has one code path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && !defined(TQ_PORTABLE)
#include <immintrin.h>
#define TQ_BYTE_VECTOR_SSE2 1
// Marks a function that calls Table_Lookup: it may hold SSSE3 instructions.
#define TQ_TABLE_LOOKUP_TARGET __attribute__((target("ssse3")))
#else
#define TQ_TABLE_LOOKUP_TARGET
#endif

namespace tq::bytes {

#if defined(TQ_BYTE_VECTOR_SSE2)

struct Vector {
  __m128i v;
};
inline Vector Load(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
inline void Store(void* p, Vector a) { _mm_storeu_si128(static_cast<__m128i*>(p), a.v); }
inline Vector Splat(uint8_t b) { return {_mm_set1_epi8(static_cast<char>(b))}; }
inline Vector Equal(Vector a, Vector b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }
inline Vector Or(Vector a, Vector b) { return {_mm_or_si128(a.v, b.v)}; }
inline Vector And(Vector a, Vector b) { return {_mm_and_si128(a.v, b.v)}; }
inline Vector Xor(Vector a, Vector b) { return {_mm_xor_si128(a.v, b.v)}; }
// Each byte 0xFF where a's byte is at most b's (unsigned), else 0.
inline Vector At_Most(Vector a, Vector b) { return {_mm_cmpeq_epi8(_mm_min_epu8(a.v, b.v), a.v)}; }
// Each byte 0xFF where a's byte is at least b's (unsigned), else 0.
inline Vector At_Least(Vector a, Vector b) { return {_mm_cmpeq_epi8(_mm_max_epu8(a.v, b.v), a.v)}; }
// Bit i set when the top bit of byte i is.
inline uint32_t Mask(Vector a) { return static_cast<uint32_t>(_mm_movemask_epi8(a.v)); }
// The high four bits of each byte, moved down.
inline Vector High_Nibbles(Vector a) {
  return {_mm_and_si128(_mm_srli_epi16(a.v, 4), _mm_set1_epi8(0x0F))};
}
// Byte i of the result is table[index[i] & 15], or 0 when index[i] has its top bit set.
TQ_TABLE_LOOKUP_TARGET inline Vector Table_Lookup(Vector table, Vector index) {
  return {_mm_shuffle_epi8(table.v, index.v)};
}
// True when Table_Lookup may be called on this processor.
inline bool Has_Table_Lookup() {
#if defined(__GNUC__)
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

#else

struct Vector {
  uint8_t b[16];
};
inline Vector Load(const void* p) {
  Vector r;
  std::memcpy(r.b, p, 16);
  return r;
}
inline void Store(void* p, Vector a) { std::memcpy(p, a.b, 16); }
inline Vector Splat(uint8_t b) {
  Vector r;
  std::memset(r.b, b, 16);
  return r;
}
template <class Op>
inline Vector Each(Vector a, Vector b, Op op) {
  Vector r;
  for (int i = 0; i < 16; ++i) r.b[i] = static_cast<uint8_t>(op(a.b[i], b.b[i]));
  return r;
}
inline Vector Equal(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x == y ? 0xFF : 0; });
}
inline Vector Or(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x | y; });
}
inline Vector And(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x & y; });
}
inline Vector Xor(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x ^ y; });
}
inline Vector At_Most(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x <= y ? 0xFF : 0; });
}
inline Vector At_Least(Vector a, Vector b) {
  return Each(a, b, [](uint8_t x, uint8_t y) { return x >= y ? 0xFF : 0; });
}
inline uint32_t Mask(Vector a) {
  uint32_t m = 0;
  for (int i = 0; i < 16; ++i) m |= static_cast<uint32_t>(a.b[i] >> 7) << i;
  return m;
}
inline Vector High_Nibbles(Vector a) {
  Vector r;
  for (int i = 0; i < 16; ++i) r.b[i] = static_cast<uint8_t>(a.b[i] >> 4);
  return r;
}
inline Vector Table_Lookup(Vector table, Vector index) {
  Vector r;
  for (int i = 0; i < 16; ++i) r.b[i] = index.b[i] & 0x80 ? 0 : table.b[index.b[i] & 15];
  return r;
}
inline bool Has_Table_Lookup() { return true; }

#endif

// The low four bits of each byte.
inline Vector Low_Nibbles(Vector a) { return And(a, Splat(0x0F)); }

}  // namespace tq::bytes
