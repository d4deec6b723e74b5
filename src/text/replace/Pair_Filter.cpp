#include "text/replace/Pair_Filter.h"

#include <bit>

#include "text/Byte_Vector.h"

namespace tq {

Pair_Filter::Pair_Filter(const std::vector<uint64_t>& pair_bits, const bool (&opens)[256],
                         const std::vector<Byte_Set>& third)
    : bits_(pair_bits) {
  int bucket = 0;
  for (int b0 = 0; b0 < 256; ++b0) {
    opens_[b0] = opens[b0];
    if (!opens[b0]) continue;
    bool any = true;
    for (int b1 = 0; any && b1 < 256; ++b1)
      any = Pair(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1));
    // Bytes that open a match whatever follows share bucket 0; each other opening byte gets one
    // of the other seven, round-robin. A shared bucket only lets more positions through to the
    // exact test.
    const auto bit = static_cast<uint8_t>(any ? 1u : 2u << (bucket++ % 7));
    lo_[0][b0 & 15] |= bit;
    hi_[0][b0 >> 4] |= bit;
    for (int b = 0; b < 256; ++b) {
      if (Pair(static_cast<uint8_t>(b0), static_cast<uint8_t>(b))) {
        lo_[1][b & 15] |= bit;
        hi_[1][b >> 4] |= bit;
      }
      if ((third[b0][b >> 6] >> (b & 63)) & 1) {
        lo_[2][b & 15] |= bit;
        hi_[2][b >> 4] |= bit;
      }
    }
  }
  vector_ = bytes::Has_Table_Lookup();
}

size_t Pair_Filter::Find(const uint8_t* t, size_t pos, size_t end) const {
  if (vector_) pos = Find_Vector(t, pos, end);
  return Find_Scalar(t, pos, end);
}

size_t Pair_Filter::Find(const uint8_t* t, size_t pos, size_t end, Cursor& c) const {
  if (!vector_) return Find_Scalar(t, pos, end);
  for (;;) {
    if (pos >= c.base && pos - c.base < 64) {
      uint64_t m = c.mask & (~uint64_t{0} << (pos - c.base));
      while (m != 0) {
        const size_t q = c.base + static_cast<size_t>(std::countr_zero(m));
        if (Pair(t[q], t[q + 1])) return q;
        m &= m - 1;
      }
      c.mask = 0;
      pos = c.base + 64;
    }
    if (pos + 66 > end) return Find_Scalar(t, pos, end);
    c.base = pos;
    c.mask = Window(t, pos);
  }
}

size_t Pair_Filter::Find_Scalar(const uint8_t* t, size_t pos, size_t end) const {
  for (; pos + 1 < end; ++pos)
    if (Pair(t[pos], t[pos + 1])) return pos;
  // The last byte: its successor is unknown here, so only the opening byte can rule it out.
  if (pos < end && !opens_[t[pos]]) ++pos;
  return pos;
}

// Returns the first position passing the exact test, or one from which fewer than 18 bytes remain.
TQ_TABLE_LOOKUP_TARGET size_t Pair_Filter::Find_Vector(const uint8_t* t, size_t pos,
                                                       size_t end) const {
  using namespace bytes;
  Vector lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = Load(lo_[i]);
    hi[i] = Load(hi_[i]);
  }
  for (; pos + 18 <= end; pos += 16) {
    Vector m = Splat(0xFF);
    for (int i = 0; i < 3; ++i) {
      const Vector v = Load(t + pos + i);
      m = And(m, And(Table_Lookup(lo[i], Low_Nibbles(v)), Table_Lookup(hi[i], High_Nibbles(v))));
    }
    uint32_t mask = Mask(Equal(m, Splat(0))) ^ 0xFFFFu;
    while (mask != 0) {
      const size_t q = pos + static_cast<size_t>(std::countr_zero(mask));
      if (Pair(t[q], t[q + 1])) return q;
      mask &= mask - 1;
    }
  }
  return pos;
}

TQ_TABLE_LOOKUP_TARGET uint64_t Pair_Filter::Window(const uint8_t* t, size_t pos) const {
  using namespace bytes;
  Vector lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = Load(lo_[i]);
    hi[i] = Load(hi_[i]);
  }
  uint64_t window = 0;
  for (int part = 0; part < 4; ++part, pos += 16) {
    Vector m = Splat(0xFF);
    for (int i = 0; i < 3; ++i) {
      const Vector v = Load(t + pos + i);
      m = And(m, And(Table_Lookup(lo[i], Low_Nibbles(v)), Table_Lookup(hi[i], High_Nibbles(v))));
    }
    window |= uint64_t{Mask(Equal(m, Splat(0))) ^ 0xFFFFu} << (16 * part);
  }
  return window;
}

}  // namespace tq
