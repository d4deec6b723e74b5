// What the passes of one run share: the platform, the diagnostic channel, the warning flag and
// the page's charset.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Diag_Out.h"
#include "passes/Line_Origins.h"
#include "platform/Platform.h"
#include "text/Charset.h"

namespace tq {

struct Run_Context {
  // charset: how the page's bytes are read until the page is known (see charset below).
  Run_Context(Platform& p, const Charset& page_charset)
      : platform(p), diag(p), charset(&page_charset) {}

  // A warning: sets Has_Warnings, writes the line on Diag_Out, sounds the beep.
  void Warn(std::string_view line) {
    has_warnings = true;
    diag.Write_Line(line);
    platform.Beep();
  }

  // A warning at a line of a file: in the classic form the classic line (as Warn), under
  // --message-format=gnu "FILE:LINE: warning: TEXT", after the chain of including lines when
  // it differs from the last one written.
  void Warn_At(Line_Origin where, std::string_view classic, std::string_view text);
  // The same at a line of the page (classic alone when no origins are kept).
  void Warn_At_Line(size_t page_line, std::string_view classic, std::string_view text) {
    Warn_At(origins != nullptr ? origins->At(page_line) : Line_Origin{}, classic, text);
  }
  // A --strict warning: the classic form is ">>> (--strict) Warning: TEXT in <FILE> line N!".
  void Warn_Strict(Line_Origin where, std::string_view text);
  // The name of a file the passes named name (from the page's folder), from the folder tq
  // started in, for the messages.
  std::string Name_From_Start(const std::string& name);
  // The name of a file of the origins in the messages, made when a message first needs it
  // (the folder it was found in does not change during the passes).
  const std::string& Shown_Name(uint32_t file);
  // The source's name in the messages.
  const std::string& Name_Of_Source() const { return source_shown; }
  // Writes text and the platform's newline on standard error.
  void Write_Native_Line(std::string_view text);

  Platform& platform;
  Diag_Out diag;
  bool gnu = false;                 // --message-format=gnu
  bool strict = false;              // --strict
  Line_Origins* origins = nullptr;  // kept under either of them
  std::string looked_in;            // " (looked in DIR, ...)" under -I, for the gnu texts
  std::string start_folder;         // the full path of the folder tq started in
  std::string source_shown;         // the source's name in the messages
  // Under -I: the full path where a name was found in one of the folders, else empty.
  std::function<std::string(const std::string&)> found_in_dirs;
  bool has_warnings = false;  // Has_Warnings: chooses the closing line
  const Charset* charset;     // how the page's bytes are read
  // A byte order mark opening a part or a definition file is dropped (editors on Windows
  // write one), unless the command line says the page is Windows-1252, whose bytes it then is.
  bool drop_byte_order_marks = true;
  bool met_byte_order_mark = false;  // a file taken into the page opened with one

 private:
  bool chain_written_ = false;
  std::vector<std::string> shown_names_;  // by file; empty: not made yet
  std::vector<Line_Origin> last_chain_;
};

}  // namespace tq
