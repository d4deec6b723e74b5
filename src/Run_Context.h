// What the passes of one run share: the platform, the diagnostic channel, the warning flag and
// the page's charset.
#pragma once

#include <string_view>

#include "Diag_Out.h"
#include "platform/Platform.h"
#include "text/Charset.h"

namespace tq {

struct Run_Context {
  explicit Run_Context(Platform& p) : platform(p), diag(p) {}

  // A warning: sets Has_Warnings, writes the line on Diag_Out, sounds the beep.
  void Warn(std::string_view line) {
    has_warnings = true;
    diag.Write_Line(line);
    platform.Beep();
  }

  Platform& platform;
  Diag_Out diag;
  bool has_warnings = false;                        // Has_Warnings: chooses the closing line
  const Charset* charset = &kCharset_Windows_1252;  // how the page's bytes are read
  // A byte order mark opening a part or a definition file is dropped (editors on Windows
  // write one), unless the command line says the page is Windows-1252, whose bytes it then is.
  bool drop_byte_order_marks = true;
  bool met_byte_order_mark = false;  // a file taken into the page opened with one
};

}  // namespace tq
