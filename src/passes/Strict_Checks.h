// The warnings of --strict: names that look like tq's but are none of them (the names of
// the directive and function tables are tq's).
//
// When each check runs: a definition file's lines when the file is read (Include_User_Defs);
// the directives and the inline calls on the page after the insertions, when every part is in
// and before anything is replaced; the "$NAME$" left over on the page about to be written
// (after the entities), on the lines that will be written.
#pragma once

#include <span>
#include <string_view>

#include "Run_Context.h"
#include "text/Line_List.h"

namespace tq {

// The length of the NAME at the start of text: an ASCII letter, then letters, digits or "_";
// 0 when text does not start with one.
size_t Name_Length(std::string_view text);

// Warns about every line whose trimmed text starts with "%NAME%" that is no directive (nor the
// name of a definition of user_defs), every "%NAME(" that is no function, and every function's
// "%NAME(" with no ")%" after it on its line.
void Check_Directives_And_Calls(Run_Context& run, const Line_List& source,
                                const Line_List& user_defs);
// Warns about every "$NAME$" on a line of source that the page will show (not blank, no
// indentation directive).
void Check_Names_Left(Run_Context& run, const Line_List& source);

}  // namespace tq
