// The collapse of empty lines, after the entities.
#pragma once

#include "text/Line_List.h"

namespace tq {

// Drops every empty line except an empty first line.
void Collapse_Blank_Lines(Line_List& source);

}  // namespace tq
