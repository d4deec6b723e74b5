// The byte order mark of UTF-8 files, and what tells UTF-8 bytes.
#pragma once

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

// True when text holds a byte from 0x80.
bool Holds_High_Byte(std::string_view text);
// True when text is valid UTF-8: no overlong form, no surrogate, nothing past U+10FFFF. With
// first_lead, *first_lead is where the first character whose first byte is one of leads
// starts (npos when none does).
bool Is_Valid_Utf8(std::string_view text, std::string_view leads = {},
                   size_t* first_lead = nullptr);

}  // namespace tq
