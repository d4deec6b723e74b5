#include "passes/Get_Directive_Arg.h"

#include "text/Text_Ops.h"

namespace tq {

std::string_view Strip_Quote_Pair(std::string_view text) {
  if (!text.empty() && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
    if (text.size() == 1) return std::string_view();
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string_view Directive_Arg_View(std::string_view line) {
  // Field 3 runs from after the second delimiter to the third one or the end; the
  // same field that Get_Token(3) gives, found in one scan that stops there.
  size_t delimiters = 0, from = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' && line[i] != ';') continue;
    if (++delimiters == 2) from = i + 1;
    if (delimiters == 3) return Strip_Quote_Pair(Trim_Text(line.substr(from, i - from)));
  }
  if (delimiters < 2) return std::string_view();
  return Strip_Quote_Pair(Trim_Text(line.substr(from)));
}

std::string Get_Directive_Arg(std::string_view line) {
  return std::string(Directive_Arg_View(line));
}

}  // namespace tq
