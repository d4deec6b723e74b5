// "%insert_file%" and "%insert_file_aspre" lines replaced by the files they name, nested.
#pragma once

#include <cstddef>

#include "Page_Limit.h"
#include "Run_Context.h"
#include "Tq_Failure.h"
#include "text/Line_List.h"

namespace tq {

// A directive this many insertions deep is not acted on.
constexpr int kMax_Insert_Depth = 64;

// How an insertion's opening marker line starts, how the pre form's ends (its <pre>), and how
// the pre form's closing marker line starts.
inline constexpr std::string_view kStart_Marker = "<!-- tq: start of include file \"";
inline constexpr std::string_view kPre_Start_Tail = "\" --> <pre>";
inline constexpr std::string_view kPre_End_Marker = "</pre> <!-- tq: end of include file \"";

// Replaces every insertion directive line by its file framed by marker lines (none when
// run.markers is false; the pre form keeps its "<pre>" and "</pre>" lines), walk
// after walk from the bottom up, until a walk inserts nothing. An insertion that
// would take the page past size_cap bytes is warned about and ends the insertions.
void Insert_Files(Run_Context& run, Line_List& source, size_t size_cap = kMax_Page_Bytes);

}  // namespace tq
