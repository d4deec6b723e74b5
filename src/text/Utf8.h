// UTF-8 pages: the sequences of the encoding and how a page declares it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tq {

// The byte order mark a UTF-8 file may start with.
inline constexpr std::string_view kUtf8_Bom = "\xEF\xBB\xBF";

// The length of the valid UTF-8 sequence starting at text[at] (1 for an ASCII byte), or 0 when
// no valid sequence starts there: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8_Sequence_Length(std::string_view text, size_t at);

// True when text holds, in any ASCII letter case, "charset=", an optional quote (" or '),
// then "utf-8" or "utf8".
bool Declares_Utf8(std::string_view text);

}  // namespace tq
