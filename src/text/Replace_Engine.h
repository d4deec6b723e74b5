// Rewriting a text by an ordered list of whole-text replacement steps.
//
// The meaning is the literal one: for each step in order, Replace_All(text, search, replacement):
// scan left to right, replace the leftmost occurrence (exact bytes, or equal after kUpper_1252 on
// both sides when ignore_case), go on right after the matched bytes; an empty search matches
// nothing. A later step sees what earlier steps inserted, the inserted value of a step is never
// searched again by that same step.
//
// Apply_Replace_Steps gets that result from one scan of the text; Replace_Units.cpp tells how and
// why it is exact. Callers pass searches and replacements without CR, LF or NUL. The result does
// not rely on that (any bytes are handled exactly); the speed does: with no CR or LF in a search,
// no piece of work spans a line of the page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Tq_Failure.h"

namespace tq {

struct Replace_Step {
  std::string search, replacement;
  bool ignore_case = false;
};

// Applies the steps in order, with the result of the one-step-per-pass meaning above. Throws
// Tq_Failure "page too large" when the text after a step that replaces anything would exceed
// max_bytes; the text is then left unspecified.
void Apply_Replace_Steps(std::string& text, const std::vector<Replace_Step>& steps,
                         size_t max_bytes = kMax_Page_Bytes);

// The same by one pass per step (one scan, and one rebuild when the search occurs): the reference.
void Apply_Replace_Steps_Literal(std::string& text, const std::vector<Replace_Step>& steps,
                                 size_t max_bytes = kMax_Page_Bytes);

}  // namespace tq
