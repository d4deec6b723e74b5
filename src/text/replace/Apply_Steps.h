// Running an ordered list of whole-page replacements over a line list.
#pragma once

#include <vector>

#include "Page_Limit.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// Applies the steps in order, each as Replace_In_List would: with one scan of the page
// when no search or replacement holds a line break and no line holds one of its own,
// else one step after the other; a long page shared out as sharing allows. Throws Tq_Failure "page
// too large" when the page would grow past max_bytes.
void Apply_Steps(Line_List& list, const Replace_Step_List& steps,
                 size_t max_bytes = kMax_Page_Bytes, const Replace_Sharing& sharing = {});

}  // namespace tq
