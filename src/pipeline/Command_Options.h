// The options that come before the source name, for running tq in build pipelines.
#pragma once

#include <string>
#include <vector>

namespace tq {

struct Command_Options {
  std::string output;   // --output FILE, -o FILE: the page goes there instead of standard output
  std::string depfile;  // --depfile FILE: a make rule naming every file the run read
  std::string target;   // --target NAME: the target of that rule (default: the output file)
  // --charset NAME: how the page's bytes are read, whatever the page declares.
  enum class Charset { From_Page, Utf8, Windows_1252 };
  Charset charset = Charset::From_Page;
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
// names are "utf-8" (or "utf8") and "windows-1252" (or "cp1252"), in any letter case.
std::string Parse_Command_Options(std::vector<std::string> args, Command_Options& options);

}  // namespace tq
