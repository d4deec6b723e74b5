// The argument of a directive line.
#pragma once

#include <string>
#include <string_view>

namespace tq {

// Field 3 of the whole line between "%" and ";", trimmed, one pair of matching quotes removed.
std::string Get_Directive_Arg(std::string_view line);
// The same as a view into line.
std::string_view Directive_Arg_View(std::string_view line);
// The text without one pair of matching double or single quotes around it.
std::string_view Strip_Quote_Pair(std::string_view text);

}  // namespace tq
