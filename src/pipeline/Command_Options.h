// The options that come before the source name, for running tq in build pipelines.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/Charset.h"

namespace tq {

struct Command_Options {
  std::string output;   // --output FILE, -o FILE: the page goes there instead of standard output
  std::string depfile;  // --depfile FILE: a make rule naming every file the run read
  std::string target;   // --target NAME: the target of that rule (default: the output file)
  // --charset NAME: how the page's bytes are read, whatever the page declares; null: as the
  // page says (a byte order mark, a declaration), else Windows-1252.
  const Charset* charset = nullptr;
  // --charset=auto: as the page says, else UTF-8 when its bytes are valid UTF-8 (charset null).
  bool charset_auto = false;
  bool fatal_warnings = false;       // --fatal-warnings: a warning makes the run fail
  bool quiet = false;                // --quiet, -q: no success line
  std::vector<std::string> defines;  // --define, -D: definition lines, in command-line order
  bool gnu_messages = false;         // --message-format=gnu (else classic)
  bool strict = false;               // --strict: warnings about names that are none of tq's
  // --include-dir, -I: the folders a file not found is looked for in, in command-line order.
  std::vector<std::string> include_dirs;
  bool lf = false;                  // --newline=lf (else crlf): every page line ends with LF alone
  bool markers = true;              // --no-markers: inserted parts without their marker comments
  bool help = false;                // --help
  bool version = false;             // --version
  std::vector<std::string> params;  // the source name and the page's parameters
  // At least one argument came before the source name ("--" too): the run is part of a
  // build, so a missing source is a failure (exit code 1) instead of an orderly end.
  bool options_given = false;

  // True when an option changes how a source is run.
  bool Changes_The_Run() const { return !output.empty() || !depfile.empty() || fatal_warnings; }
};

// The --charset name that lets the page's bytes decide.
inline constexpr std::string_view kCharset_Auto = "auto";

// The source name that stands for the page on standard input.
inline constexpr std::string_view kStandard_Input_Name = "-";

// One option of the command line: the table the parser, the help text and the completion
// follow.
struct Option_Row {
  enum class Id {
    Output,
    Depfile,
    Target,
    Charset,
    Fatal_Warnings,
    Quiet,
    Define,
    Message_Format,
    Strict,
    Include_Dir,
    Newline,
    No_Markers,
    Help,
    Version
  };
  Id id;
  std::string_view long_name;   // "--output"
  char short_name;              // 'o', or 0 when it has none
  std::string_view value_name;  // "FILE", empty for an option that takes no value
  std::string_view help;        // what it does, for the help text
};
// Every option, in the order of the help text.
std::span<const Option_Row> Option_Table();

// Reads the options from the start of args up to the first parameter that does not start
// with "-" (or is "-" itself) or up to "--": "--name", "--name=value", "--name value", and
// short forms as getopt reads them ("-o FILE", "-oFILE", "-qo FILE"). Gives the empty text
// when they are well formed, else the message line ("tq: ..."). The charset names are those
// of kCharsets ("utf-8", "windows-1252", ...), in any letter case; the message formats
// "classic" and "gnu"; the newlines "crlf" and "lf".
std::string Parse_Command_Options(std::vector<std::string> args, Command_Options& options);

// The --help text: a usage line, one line for every option, then where the page language is
// described; lines end with CR LF.
std::string Help_Text(std::string_view program);

}  // namespace tq
