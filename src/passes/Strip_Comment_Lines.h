// Comment lines (";", "//", "rem" at the start of the trimmed line) dropped outside script blocks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/Line_List.h"

namespace tq {

// Deletes the comment lines of list; every other line stays as it is. With removed, appends
// the index (before the deletion) of every line deleted, in increasing order.
void Strip_Comment_Lines(Line_List& list, std::vector<uint32_t>* removed = nullptr);
// True when the trimmed line starts with ";", "//" or "rem".
bool Is_Comment_Line(std::string_view line);

}  // namespace tq
