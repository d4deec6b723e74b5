// A digest of a byte stream fed in pieces of any size, for outputs too large to keep:
// the byte count and a 64-bit hash that every byte and its position change. It tells
// outputs apart; it is no defence against a forger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tq::e2e {

class Stream_Digest {
 public:
  void Add(const char* data, size_t count);
  uint64_t Size() const { return size_; }
  // "SIZE HASH", the hash as 16 lower-case hexadecimal digits.
  std::string Text() const;

 private:
  void Mix(uint64_t word);

  uint64_t state_ = 0x243F6A8885A308D3u;
  uint64_t size_ = 0;
  unsigned char pending_[8] = {};
  size_t pending_count_ = 0;
};

}  // namespace tq::e2e
