// The options that come before the source name, for running tq in build pipelines.
#pragma once

#include <string>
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
  bool fatal_warnings = false;      // --fatal-warnings: a warning makes the run fail
  bool help = false;                // --help
  bool version = false;             // --version
  std::vector<std::string> params;  // the source name and the page's parameters
  // At least one argument came before the source name ("--" too): the run is part of a
  // build, so a missing source is a failure (exit code 1) instead of an orderly end.
  bool options_given = false;

  // True when an option changes how a source is run.
  bool Changes_The_Run() const { return !output.empty() || !depfile.empty() || fatal_warnings; }
};

// Reads the options from the start of args up to the first parameter that does not start
// with "-" or up to "--": "--name", "--name=value", "--name value" and "-o FILE". Gives
// the empty text when they are well formed, else the message line ("tq: ..."). The charset
// names are those of kCharsets ("utf-8", "windows-1252", ...), in any letter case.
std::string Parse_Command_Options(const std::vector<std::string>& args, Command_Options& options);

}  // namespace tq
