// The entity table (German letters, spaced comparison signs) and the collapse of empty lines.
#pragma once

#include <string_view>
#include <vector>

#include "passes/Replace_Steps.h"
#include "text/Line_List.h"

namespace tq {

// A row of the entity table: the text searched for and its replacement.
struct TReplaceRec {
  std::string_view search;
  std::string_view replacement;
};

// The 19 rows, applied in this order.
extern const TReplaceRec Entity_Table[19];

// The 19 rows as replacement steps, exact bytes.
std::vector<Replace_Step> Entity_Steps();
// Applies the 19 rows in order over the whole page, exact bytes.
void Apply_Entity_Table(Line_List& source);
// Drops every empty line except an empty first line.
void Collapse_Blank_Lines(Line_List& source);

}  // namespace tq
