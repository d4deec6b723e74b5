// The step-by-step forms of the replacement steps, kept as the reference that the engine's tests,
// bench and fuzz target compare against: one whole-text pass per step, over a text or over a
// line list that is split after each step that needs it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Charset.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq::testing {

// The steps in order by one pass each (one scan, and one rebuild when the search occurs). Throws
// what Apply_Replace_Steps throws when the text would grow past max_bytes.
void Apply_Replace_Steps_Literal(std::string& text, const Replace_Step_List& steps,
                                 size_t max_bytes = kMax_Page_Bytes);

// One step over the list's joined text (Replace_All, or ignoring case by charset's rules), the
// list then split when the step or the list holds a break. Throws Tq_Failure "page too large"
// when the joined text would grow past max_bytes.
void Replace_In_List(Line_List& list, std::string_view search, std::string_view replacement,
                     bool ignore_case, size_t max_bytes, const Charset& charset);

// Every step of the list by Replace_In_List.
void Apply_Steps_One_By_One(Line_List& list, const Replace_Step_List& steps, size_t max_bytes);

}  // namespace tq::testing
