/*
 * Takes field 3 of a directive line split at "%" and ";", trims it and removes one pair of
 * matching quotes.
 */
#include "passes/Directive_Arg.h"

#include "String_Utilities.h"
#include "text/Text_Ops.h"

namespace tq {

std::string_view Strip_Quote_Pair(std::string_view text) {
  if (!text.empty() && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
    // A lone quote matches itself, and size() - 2 would wrap around.
    if (text.size() == 1) return std::string_view();
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string Get_Directive_Arg(std::string_view line) {
  static const Delimiter_Set kDelims = Make_Delimiter_Set("%;");
  std::string field = Get_Token(3, line, kDelims);
  return std::string(Strip_Quote_Pair(Trim_Text(field)));
}

}  // namespace tq
