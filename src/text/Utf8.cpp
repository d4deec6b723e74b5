#include "text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace tq {

bool Holds_High_Byte(std::string_view text) {
  size_t k = 0;
  for (; k + 8 <= text.size(); k += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + k, 8);
    if ((word & 0x8080808080808080ULL) != 0) return true;
  }
  for (; k < text.size(); ++k)
    if (static_cast<unsigned char>(text[k]) >= 0x80) return true;
  return false;
}

bool Is_Valid_Utf8(std::string_view text) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t k = 0;
  while (k < n) {
    // Eight ASCII bytes at a time.
    while (k + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, t + k, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      k += 8;
    }
    if (k >= n) break;
    const unsigned char c = t[k];
    if (c < 0x80) {
      ++k;
      continue;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (k + length > n || t[k + 1] < low || t[k + 1] > high) return false;
    for (size_t j = 2; j < length; ++j)
      if ((t[k + j] & 0xC0) != 0x80) return false;
    k += length;
  }
  return true;
}

}  // namespace tq
