// The small text operations that every pass shares. Positions are 1-based; a
// search that finds nothing gives 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/Pattern_Finder.h"

namespace tq {

// A-Z turned into a-z, every other byte unchanged.
std::string Lower_Ascii(std::string_view text);
// Every byte mapped to its upper-case counterpart by charset's rules (the system's table, or
// the UTF-8 letters); the length never changes. The run does not call it, nor Text_Pos,
// Sub_Text, Delete_Text, Insert_Text, Repeat_Char, Normalise_Line_Breaks and
// Replace_All_NoCase (the engine and the line list do their work): kept as the shared text
// operations of this module's interface, and tested.
std::string Upper_Locale(std::string_view text, const Charset& charset);
// Without the bytes 0 to 32 at either end.
std::string_view Trim_Text(std::string_view text);
// True when the text holds a CR, an LF or a NUL: a line break once it is split into lines.
inline bool Holds_Break(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
// True when the text holds only bytes 0 to 32.
bool Is_Blank(std::string_view text);
// 1-based position of the first exact occurrence of pattern; 0 when none or either is empty.
size_t Text_Pos(std::string_view pattern, std::string_view text);
// Up to count bytes from position start (start below 1 counts as 1).
std::string Sub_Text(std::string_view text, int64_t start, int64_t count);
// The text without up to count bytes from position start.
std::string Delete_Text(std::string_view text, int64_t start, int64_t count);
// The text with piece inserted before position (clamped to 1 .. length + 1).
std::string Insert_Text(std::string_view piece, std::string_view text, int64_t position);
// The signed 32-bit number the whole text spells (decimal or $/x/0x hexadecimal), else fallback.
int32_t Int_Or_Default(std::string_view text, int32_t fallback);
// Decimal digits with a leading "-" when negative.
std::string Int_To_Text(int32_t value);
// count copies of c; empty when count is 0 or negative.
std::string Repeat_Char(char c, int64_t count);
// Every lone CR and lone LF turned into CR LF.
std::string Normalise_Line_Breaks(std::string_view text);

// Every occurrence of search replaced, leftmost first, never overlapping, the
// replacement never searched again; an empty search changes nothing.
std::string Replace_All(std::string_view text, std::string_view search,
                        std::string_view replacement);
// The same with both sides compared by charset's case rules.
std::string Replace_All_NoCase(std::string_view text, std::string_view search,
                               std::string_view replacement, const Charset& charset);

// Position (0-based) of the first place at or after from where Lower_Ascii of text
// holds needle (which is lower case); npos when none.
size_t Find_Lower_Ascii(std::string_view text, std::string_view needle, size_t from);

// The building blocks of Replace_All, for callers that keep the finder or check the size
// first. first is where finder finds its pattern first in text (not kNone).
// How many occurrences Replace_All replaces.
size_t Count_Matches(std::string_view text, const Pattern_Finder& finder, size_t first);
// Replace_All's result into out, which gets room bytes reserved.
void Replace_Matches(std::string_view text, const Pattern_Finder& finder, size_t first,
                     std::string_view replacement, size_t room, std::string& out);

}  // namespace tq
