// The built-in variables, the inline functions, the parameters and the definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Page_Limit.h"
#include "passes/Line_Origins.h"
#include "platform/Platform.h"
#include "text/Charset.h"
#include "text/Line_List.h"

namespace tq {

// What the substitutions read besides the page.
struct Substitution_Input {
  const std::string& source_name;          // for "$this_filename$"
  const std::vector<std::string>& params;  // params[N] fills "$this_param_N$"
  Line_List& user_defs;                    // the collected definitions; cleared once used
  const Charset& charset;                  // the page's: how names compare
  bool page_holds_percent = true;          // false: the page is known to hold no "%"
  size_t max_bytes = kMax_Page_Bytes;      // the page may not grow past this
  std::optional<uint64_t> fixed_now;       // the current moment of the time stamps, when fixed
  Line_Origins* origins = nullptr;         // the page's line origins, kept up to date when set
};

// Fills in the six built-in variables, runs the inline functions, fills in the
// parameter placeholders and replaces every definition name by its value, in that order.
// Throws Tq_Failure "page too large" when the page would grow past max_bytes.
// With origins, every line a value or a result holding a line break splits keeps its origin.
void Apply_Substitutions(Platform& platform, Line_List& source, const Substitution_Input& input);

}  // namespace tq
