/*
 * Hashes a stream as little-endian 64-bit words, keeping a running state, the length and a small
 * buffer for bytes short of a word. Text finishes the hash on a copy, so calling it leaves the
 * digest itself unchanged.
 */
#include "support/Stream_Digest.h"

#include <cstdio>
#include <cstring>

namespace tq::e2e {

namespace {

// Eight bytes as a little-endian number, whatever the machine's byte order.
uint64_t Load_Word(const unsigned char* p) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
  return word;
}

}  // namespace

void Stream_Digest::Mix(uint64_t word) {
  // The multiplier is odd, so two different words never lead from one state to the same result.
  // The shift then brings high bits down, which multiplying cannot do.
  state_ = (state_ ^ word) * 0x9E3779B97F4A7C15u;
  state_ ^= state_ >> 29;
}

void Stream_Digest::Add(const char* data, size_t count) {
  size_ += count;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  while (pending_count_ != 0 && count > 0) {
    pending_[pending_count_++] = *p++;
    --count;
    if (pending_count_ == 8) {
      Mix(Load_Word(pending_));
      pending_count_ = 0;
    }
  }
  for (; count >= 8; p += 8, count -= 8) Mix(Load_Word(p));
  std::memcpy(pending_, p, count);
  pending_count_ = count;
}

std::string Stream_Digest::Text() const {
  Stream_Digest last = *this;
  unsigned char tail[8] = {};
  std::memcpy(tail, pending_, pending_count_);
  last.Mix(Load_Word(tail));
  last.Mix(size_);  // "a" and "a" followed by a NUL differ
  char text[48];
  std::snprintf(text, sizeof text, "%llu %016llx", static_cast<unsigned long long>(size_),
                static_cast<unsigned long long>(last.state_));
  return text;
}

}  // namespace tq::e2e
