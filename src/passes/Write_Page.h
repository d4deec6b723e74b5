// Indentation directives applied and the page written to standard output.
#pragma once

#include "platform/Platform.h"
#include "text/Line_List.h"

namespace tq {

// How every written line ends: CR LF, or LF alone (--newline=lf).
enum class Newline { kCr_Lf, kLf };

// Writes every non-blank line that holds no indentation directive, after as many
// TABs as the level says, ended by newline; "%pushident%", "%popident%" and "%ident%"
// lines set the level. Under kLf a CR LF a line holds of its own becomes LF too.
void Write_Page(const Line_List& source, Platform& platform, Newline newline);

}  // namespace tq
