// Finding the line feeds, and the lines that start with given bytes, of a long text in
// order, 64 bytes at a time.
//
// A page of tens of megabytes holds about a line every 60 bytes; one memchr call per
// line costs more in calls than in scanning. The finders turn each 64-byte block into a
// bit mask once and hand out the set bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/Byte_Vector.h"

namespace tq {

// Bit i set when block[i] == byte, for the count (at most 64) bytes at block, one by one.
inline uint64_t Byte_Mask_Tail(const char* block, size_t count, char byte) {
  uint64_t mask = 0;
  for (size_t i = 0; i < count; ++i) mask |= static_cast<uint64_t>(block[i] == byte) << i;
  return mask;
}

// The same for the 64 bytes at block, 16 at a time.
inline uint64_t Byte_Mask_64(const char* block, char byte) {
  using namespace bytes;
  const Vector b = Splat(static_cast<uint8_t>(byte));
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i)
    mask |= static_cast<uint64_t>(Mask(Equal(Load(block + 16 * i), b))) << (16 * i);
  return mask;
}

// Positions of one byte value in text[0, size), asked for in increasing order.
class Byte_Finder {
 public:
  Byte_Finder(const char* text, size_t size, char byte) : text_(text), size_(size), byte_(byte) {
    Load(0);
  }

  // The first position at or after from holding the byte, or size. Asking in increasing
  // order reads every block once.
  size_t Next(size_t from) {
    if (from < block_ || from >= block_ + 64) {
      if (from >= size_) return size_;
      Load(from & ~static_cast<size_t>(63));
    }
    uint64_t mask = mask_ & (~uint64_t{0} << (from - block_));
    while (mask == 0) {
      if (block_ + 64 >= size_) return size_;
      Load(block_ + 64);
      mask = mask_;
    }
    return block_ + static_cast<size_t>(std::countr_zero(mask));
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
  size_t block_ = 0;  // start of the block the mask describes, a multiple of 64
  uint64_t mask_ = 0;
};

// The lines of text[0, size) whose first byte is at most 32 (blank, or the CR of an empty
// line) or one of up to three more bytes, asked for in increasing order. A line starts at
// 0 and after every LF.
class Line_Start_Finder {
 public:
  Line_Start_Finder(const char* text, size_t size, const char* extra, int extra_count)
      : text_(text), size_(size) {
    for (int i = 0; i < 3; ++i) extra_[i] = extra_count > 0 ? extra[i < extra_count ? i : 0] : '\0';
    extra_count_ = extra_count;
    Load(0);
  }

  // The first such line start at or after from, or size. from is the start of a line; the
  // text before it may have been changed since the last call (a pass that moves lines
  // forward in place). Asking in increasing order reads every block once: an answer is
  // kept, and a later question that it still answers (no such line between the two) is
  // not scanned again, however many lines the caller looks at in between.
  size_t Next(size_t from) {
    if (from >= size_) return size_;
    if (asked_ <= from && from <= found_) return found_;
    asked_ = from;
    found_ = Scan(from);
    return found_;
  }

 private:
  size_t Scan(size_t from) {
    if (In_Class(static_cast<uint8_t>(text_[from]))) return from;
    // Else the first LF at or after from with such a byte after it.
    if (from < block_ || from >= block_ + 64) Load(from & ~static_cast<size_t>(63));
    uint64_t mask = mask_ & (~uint64_t{0} << (from - block_));
    while (mask == 0) {
      if (block_ + 64 >= size_) return size_;
      Load(block_ + 64);
      mask = mask_;
    }
    return block_ + static_cast<size_t>(std::countr_zero(mask)) + 1;
  }

  bool In_Class(uint8_t b) const {
    if (b <= 32) return true;
    for (int i = 0; i < extra_count_; ++i)
      if (b == static_cast<uint8_t>(extra_[i])) return true;
    return false;
  }
  // Bit i: text[block + i] is an LF and the byte after it (in the text) is in the class.
  void Load(size_t block) {
    block_ = block;
    const char* p = text_ + block;
    uint64_t mask = 0;
    if (size_ - block > 64) {
      using namespace bytes;
      const Vector lf = Splat('\n'), blank = Splat(32);
      const Vector e0 = Splat(static_cast<uint8_t>(extra_[0])),
                   e1 = Splat(static_cast<uint8_t>(extra_[1])),
                   e2 = Splat(static_cast<uint8_t>(extra_[2]));
      for (int i = 0; i < 4; ++i) {
        const Vector v = bytes::Load(p + 16 * i), after = bytes::Load(p + 16 * i + 1);
        Vector in_class = At_Most(after, blank);
        if (extra_count_ > 0)
          in_class = Or(in_class, Or(Equal(after, e0), Or(Equal(after, e1), Equal(after, e2))));
        mask |= static_cast<uint64_t>(Mask(And(Equal(v, lf), in_class))) << (16 * i);
      }
      mask_ = mask;
      return;
    }
    const size_t count = std::min<size_t>(64, size_ - block);
    for (size_t i = 0; i < count; ++i)
      if (p[i] == '\n' && block + i + 1 < size_ && In_Class(static_cast<uint8_t>(p[i + 1])))
        mask |= uint64_t{1} << i;
    mask_ = mask;
  }
  const char* text_;
  size_t size_;
  char extra_[3];
  int extra_count_ = 0;
  size_t block_ = 0;
  uint64_t mask_ = 0;
  size_t asked_ = 1, found_ = 0;  // the last question and its answer; none yet
};

}  // namespace tq
