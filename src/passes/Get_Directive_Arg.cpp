/*
 * Cuts the argument out of a directive line as a view, which needs the line's buffer to stay
 * alive; only the string form copies.
 */
#include "passes/Get_Directive_Arg.h"

#include "text/String_Utilities.h"
#include "text/Text_Ops.h"

namespace tq {

std::string_view Strip_Quote_Pair(std::string_view text) {
  if (!text.empty() && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
    if (text.size() == 1) return std::string_view();
    // Only the outer pair goes: ''a'' becomes 'a'.
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string_view Directive_Arg_View(std::string_view line) {
  static const Delimiter_Set kPercent_Semicolon = Make_Delimiter_Set("%;");
  // Trimming comes before the quotes are removed, so blanks inside them survive.
  return Strip_Quote_Pair(Trim_Text(Token_View(3, line, kPercent_Semicolon)));
}

std::string Get_Directive_Arg(std::string_view line) {
  return std::string(Directive_Arg_View(line));
}

}  // namespace tq
