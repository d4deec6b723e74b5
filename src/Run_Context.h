// What the passes of one run share: the platform, the diagnostic channel, the warning flag and
// the page's charset.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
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
  // it differs from the last one written; the control bytes of TEXT (a name it quotes)
  // escaped as Gnu_Name escapes a name's, as the failure report's are.
  void Warn_At(Line_Origin where, std::string_view classic, std::string_view text);
  // The same at a line of the page (classic alone when no origins are kept).
  void Warn_At_Line(size_t page_line, std::string_view classic, std::string_view text) {
    Warn_At(origins != nullptr ? origins->At(page_line) : Line_Origin{}, classic, text);
  }
  // A --strict warning: the classic form is ">>> (--strict) Warning: TEXT in <FILE> line N!".
  void Warn_Strict(Line_Origin where, std::string_view text);
  // A --strict warning about the run itself (no file): ">>> (--strict) Warning: TEXT!", under
  // --message-format=gnu "tq: warning: TEXT", TEXT escaped as Warn_At's.
  void Warn_Strict_Run(std::string_view text);
  // For a pass that meets the lines of the page out of their order (bottom up, or one name
  // after another): under --message-format=gnu the warnings from here on are held, each at
  // the place in the page Held_At named last, and Write_Held_Warnings writes them by those
  // places (the warnings of one place in the order given), so in the order of the lines of
  // the page the pass read, as a compiler writes its warnings. The classic form is written
  // at once, as ever.
  void Hold_Warnings() { holding_ = gnu; }
  // Where in the page the warnings held from here on stand (an offset in the pass's text).
  void Held_At(size_t place) { held_place_ = place; }
  // Writes the held warnings and holds no more.
  void Write_Held_Warnings();
  // Runs pass with the warnings held, and writes them after it, before a failure it throws
  // goes on to its report.
  template <class Pass>
  void With_Held_Warnings(Pass&& pass) {
    Hold_Warnings();
    try {
      pass();
    } catch (...) {
      Write_Held_Warnings();
      throw;
    }
    Write_Held_Warnings();
  }
  // The name of a file the passes named name (from the page's folder), from the folder tq
  // started in, for the messages.
  std::string Name_From_Start(const std::string& name);
  // The name of a file of the origins in the messages, made when a message first needs it
  // (the folder it was found in does not change during the passes); under
  // --message-format=gnu its control bytes escaped (Gnu_Name).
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
  // The platform without the depfile's notes, for the looks --strict makes beyond the page's
  // own (null: platform).
  Platform* unnoted = nullptr;
  std::string looked_in;     // " (looked in DIR, ...)" under -I, for the gnu texts
  std::string start_folder;  // the full path of the folder tq started in
  std::string source_shown;  // the source's name in the messages
  // Under -I: the full path where a name was found in one of the folders, else empty.
  std::function<std::string(const std::string&)> found_in_dirs;
  // The same for the looks made through unnoted.
  std::function<std::string(const std::string&)> unnoted_found_in_dirs;
  bool has_warnings = false;  // Has_Warnings: chooses the closing line
  const Charset* charset;     // how the page's bytes are read
  // A byte order mark opening a part or a definition file is dropped (editors on Windows
  // write one), unless the command line says the page is Windows-1252, whose bytes it then is.
  bool drop_byte_order_marks = true;
  bool met_byte_order_mark = false;  // a file taken into the page opened with one
  bool markers = true;               // inserted parts framed by marker comments (--no-markers)

 private:
  // A warning's line under gnu, with its chain.
  void Write_Gnu_Warning(Line_Origin where, std::string_view text);

  bool chain_written_ = false;
  bool holding_ = false;
  struct Held_Warning {
    Line_Origin where;
    size_t place;     // Held_At's
    size_t text_end;  // the end of its text in held_text_
  };
  size_t held_place_ = 0;
  std::vector<Held_Warning> held_;
  std::string held_text_;
  std::vector<std::string> shown_names_;  // by file; empty: not made yet
  std::vector<Line_Origin> last_chain_;
};

}  // namespace tq
