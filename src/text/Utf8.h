// UTF-8 pages: the sequences of the encoding and its byte order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Charset.h"

namespace tq {

// The byte order mark a UTF-8 file may start with.
inline constexpr std::string_view kUtf8_Bom = kCharset_Utf8.byte_order_mark;

// Removes a byte order mark from the start of bytes; true when there was one.
inline bool Drop_Byte_Order_Mark(std::string& bytes) {
  if (!bytes.starts_with(kUtf8_Bom)) return false;
  bytes.erase(0, kUtf8_Bom.size());
  return true;
}

// The length of the valid UTF-8 sequence starting at text[at] (1 for an ASCII byte), or 0 when
// no valid sequence starts there: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8_Sequence_Length(std::string_view text, size_t at);

}  // namespace tq
