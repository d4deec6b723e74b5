// Definition files: "%include_usr%" lines collected early, NAME=VALUE applied late.
#pragma once

#include <string>

#include "Run_Context.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// Loads a file into list (split into lines); false, list untouched, when it does not exist.
// With byte_order_mark, a leading byte order mark is dropped and *byte_order_mark says
// whether there was one.
bool Load_Lines(Platform& platform, const std::string& name, Line_List& list,
                bool* byte_order_mark = nullptr);
// Removes every "%include_usr%" line whose file exists and appends that file's
// comment-stripped lines to user_defs; a missing file is warned about and its line stays.
void Include_User_Defs(Run_Context& run, Line_List& source, Line_List& include_lines,
                       Line_List& user_defs);
// Appends to steps one step per entry of user_defs: its name, replaced by the value of the
// first definition of that name. Names are equal by the case rules of steps' charset; in a
// page of one-byte letters by platform's rules (Names_Equal) when one is given.
void Add_User_Def_Steps(const Line_List& user_defs, Replace_Step_List& steps,
                        Platform* platform = nullptr);
// Replaces, entry by entry, every name of user_defs by the value of its first definition, in a
// page of charset. The run does not call it (its steps join the other substitutions through
// Add_User_Def_Steps); kept as the pass's operation of its own, and tested.
void Apply_User_Defs(const Line_List& user_defs, Line_List& source, Platform* platform,
                     const Charset& charset);

}  // namespace tq
