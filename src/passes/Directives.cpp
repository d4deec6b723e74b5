/*
 * Classifies a line by walking the directive table from the top, so row order settles lines
 * holding several names.
 */
#include "passes/Directives.h"

#include "text/Text_Ops.h"

namespace tq {

std::optional<Directive_Kind> Find_Directive(std::string_view line, Directive_Pass pass) {
  for (const Directive_Row& row : kDirectives)
    if (row.pass == pass && Find_Lower_Ascii(line, row.name, 0) != std::string_view::npos)
      return row.kind;
  return std::nullopt;
}

}  // namespace tq
