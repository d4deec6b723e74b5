// Comment lines (";", "//", "rem" at the start of the trimmed line) dropped outside script blocks.
#pragma once

#include <string_view>

#include "text/Line_List.h"

namespace tq {

// Deletes the comment lines of list; every other line stays as it is.
void Strip_Comment_Lines(Line_List& list);
// True when the trimmed line starts with ";", "//" or "rem".
bool Is_Comment_Line(std::string_view line);

}  // namespace tq
