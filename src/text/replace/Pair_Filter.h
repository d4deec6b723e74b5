// A vector filter for positions where a match may start, by its first three bytes: the opening
// bytes are spread over eight buckets, each byte position tested by two nibble-table shuffles,
// 16 positions at a time where the processor has byte shuffles. Positions passing it, and all
// positions elsewhere, get the exact test of the first two bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq {

class Pair_Filter {
 public:
  using Byte_Set = std::array<uint64_t, 4>;

  // pair_bits: bit (b0 << 8 | b1) set for every pair that may start a match; opens[b]: b may
  // start one; third[b]: the bytes that may come third after b (all when b or a pair ends a match).
  Pair_Filter(const std::vector<uint64_t>& pair_bits, const bool (&opens)[256],
              const std::vector<Byte_Set>& third);

  // First position in [pos, end) whose pair (or last byte) may start a match, or end.
  size_t Find(const uint8_t* t, size_t pos, size_t end) const;
  // What Find keeps of a window of 64 positions, for calls whose pos only grows.
  struct Cursor {
    size_t base = SIZE_MAX;
    uint64_t mask = 0;  // positions of the window that may still pass
  };
  // Find for a caller whose pos never decreases over one text: a window's positions are
  // filtered at once.
  size_t Find(const uint8_t* t, size_t pos, size_t end, Cursor& c) const;

 private:
  bool Pair(uint8_t b0, uint8_t b1) const {
    const unsigned i = static_cast<unsigned>(b0 << 8 | b1);
    return (bits_[i >> 6] >> (i & 63)) & 1;
  }
  size_t Find_Scalar(const uint8_t* t, size_t pos, size_t end) const;
  size_t Find_Vector(const uint8_t* t, size_t pos, size_t end) const;
  uint64_t Window(const uint8_t* t, size_t pos) const;  // reads t[pos, pos + 66)

  std::vector<uint64_t> bits_;
  bool opens_[256];
  alignas(16) uint8_t lo_[3][16] = {}, hi_[3][16] = {};  // per position: nibble -> buckets
  bool vector_ = false;
};

}  // namespace tq
