// Indentation directives applied and the page written to standard output.
#pragma once

#include "platform/Platform.h"
#include "text/Line_List.h"

namespace tq {

// Writes every non-blank line that holds no indentation directive, after as many
// TABs as the level says, ended by CR LF; "%pushident%", "%popident%" and "%ident%"
// lines set the level.
void Write_Page(const Line_List& source, Platform& platform);

}  // namespace tq
