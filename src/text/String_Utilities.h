// The delimiter-set tokenizer.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// A set of byte values.
using Delimiter_Set = std::bitset<256>;

// The set holding exactly the bytes of members.
Delimiter_Set Make_Delimiter_Set(std::string_view members);
// 1-based position of the n-th delimiter: 0 for n <= 0, length+1 when one short, nullopt when more.
std::optional<size_t> Delimiter_Pos(int n, std::string_view text, const Delimiter_Set& delims);
// Field n (from 1) between delimiters; empty when there is no such field. The run takes the
// view (Token_View); kept as the tokenizer's operation, and tested.
std::string Get_Token(int n, std::string_view text, const Delimiter_Set& delims);
// The same field as a view into text.
std::string_view Token_View(int n, std::string_view text, const Delimiter_Set& delims);

}  // namespace tq
