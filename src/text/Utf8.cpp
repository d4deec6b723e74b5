/*
 * Finds bytes from 0x80 by testing top bits, many bytes at once, and validates UTF-8 by skipping
 * ASCII runs and checking each longer character whole, up to the first malformed one.
 */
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

namespace {

// True when the 64 bytes at t are all below 0x80.
bool Ascii_64(const unsigned char* t) {
  uint64_t w[8];
  std::memcpy(w, t, sizeof w);
  return ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool Is_Valid_Utf8(std::string_view text, std::string_view leads, size_t* first_lead) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (first_lead != nullptr) *first_lead = std::string_view::npos;
  size_t k = 0;
  while (k < n) {
    while (k + 64 <= n && Ascii_64(t + k)) k += 64;
    if (k == n) break;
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
      // After E0, a second byte below A0 would spell a value under U+0800, which fits in two
      // bytes; after ED, one above 9F would spell a surrogate.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      // F0 90 begins at U+10000, the first value needing four bytes; F4 8F ends at U+10FFFF.
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test comes first, so a character cut off by the end fails before its missing
    // bytes are read.
    if (k + length > n || t[k + 1] < low || t[k + 1] > high) return false;
    for (size_t j = 2; j < length; ++j)
      if ((t[k + j] & 0xC0) != 0x80) return false;
    // Stays set even when a later character makes the result false.
    if (first_lead != nullptr && *first_lead == std::string_view::npos &&
        leads.find(static_cast<char>(c)) != std::string_view::npos)
      *first_lead = k;
    k += length;
  }
  return true;
}

}  // namespace tq
