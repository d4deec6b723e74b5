/*
 * Turns the arguments before the source name into Command_Options and builds the help text, both
 * from one table of rows. Parse_Command_Options finds the row an argument names, fetches a value
 * when the row asks for one, and hands both to Apply, which checks the value and stores it. The
 * first failure ends the parse with a message line starting "tq: ", and the empty text means
 * success. What follows the options goes into params unchecked.
 */
#include "pipeline/Command_Options.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "text/Text_Ops.h"

namespace tq {

namespace {

using Id = Option_Row::Id;

// The row order is the help order. An empty value_name makes the option a flag, and a short_name
// of 0 means it has only the long form. A new option needs a row here and a case in Apply.
constexpr std::array kOptions = {
    Option_Row{Id::Output, "--output", 'o', "FILE",
               "write the page to FILE, put in place only when the run succeeds"},
    Option_Row{Id::Depfile, "--depfile", 0, "FILE",
               "write a make rule naming every file the page depends on"},
    Option_Row{Id::Target, "--target", 0, "NAME",
               "the target of that rule (by default the output file)"},
    Option_Row{Id::Charset, "--charset", 0, "NAME",
               "read the page as utf-8 or windows-1252 (or auto: by its bytes)"},
    Option_Row{Id::Fatal_Warnings, "--fatal-warnings", 0, "", "make a warning fail the run"},
    Option_Row{Id::Quiet, "--quiet", 'q', "", "write no success line"},
    Option_Row{Id::Define, "--define", 'D', "NAME=VALUE",
               "a definition line that comes before every definition file"},
    Option_Row{Id::Message_Format, "--message-format", 0, "FORMAT",
               "write messages as classic (the default) or gnu (FILE:LINE: ...)"},
    Option_Row{Id::Strict, "--strict", 0, "",
               "warn about unknown names and what the page language changes unasked"},
    Option_Row{Id::Include_Dir, "--include-dir", 'I', "DIR",
               "look in DIR for a file not found (repeatable, in order)"},
    Option_Row{Id::Newline, "--newline", 0, "NEWLINE",
               "end the page's lines with crlf (the default) or lf"},
    Option_Row{Id::No_Markers, "--no-markers", 0, "",
               "insert parts without their start and end comments"},
    Option_Row{Id::Help, "--help", 0, "", "show this help and exit"},
    Option_Row{Id::Version, "--version", 0, "", "show the version and exit"},
};

// What a valued option's message says it needs.
std::string Needs(const Option_Row& row) {
  // The value name decides for --output and --depfile together. --charset and --target both show
  // NAME, so the id has to tell them apart, and --target falls through to the last line.
  if (row.value_name == "FILE") return "a file name";
  if (row.id == Id::Charset) return "a charset name";
  if (row.id == Id::Define) return "NAME=VALUE";
  if (row.id == Id::Message_Format) return "a format name";
  if (row.id == Id::Include_Dir) return "a folder name";
  if (row.id == Id::Newline) return "crlf or lf";
  return "a name";
}

// Takes the option of row with its value (empty for a flag); the message line when it is wrong.
std::string Apply(const Option_Row& row, const std::string& value, Command_Options& options) {
  // A repeated option overwrites its earlier value, except --define and --include-dir, which add
  // to their lists.
  switch (row.id) {
    case Id::Output: options.output = value; break;
    case Id::Depfile: options.depfile = value; break;
    case Id::Target: options.target = value; break;
    case Id::Charset:
      // Both fields are set again each time, so in "--charset=auto --charset=utf-8" the last one
      // wins entirely. A null charset is an error only when the name is not auto.
      options.charset_auto = Lower_Ascii(value) == kCharset_Auto;
      options.charset = Charset_Named(value);
      if (options.charset == nullptr && !options.charset_auto)
        return "tq: unknown charset " + value;
      break;
    case Id::Fatal_Warnings: options.fatal_warnings = true; break;
    case Id::Quiet: options.quiet = true; break;
    case Id::Define:
      // One line of a definition file: a line break would make it two.
      if (value.find('=') == std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        return "tq: " + std::string(row.long_name) + " needs NAME=VALUE on one line, not '" +
               value + "'";
      options.defines.push_back(value);
      break;
    case Id::Message_Format:
      // Unlike charset names, format and newline names are compared exactly: "GNU" is refused.
      if (value != "classic" && value != "gnu") return "tq: unknown message format " + value;
      options.gnu_messages = value == "gnu";
      break;
    case Id::Strict: options.strict = true; break;
    case Id::Include_Dir: options.include_dirs.push_back(value); break;
    case Id::Newline:
      if (value != "crlf" && value != "lf") return "tq: unknown newline " + value;
      options.lf = value == "lf";
      break;
    case Id::No_Markers: options.markers = false; break;
    case Id::Help: options.help = true; break;
    case Id::Version: options.version = true; break;
  }
  return "";
}

}  // namespace

// The span points at a constant of static storage, so it stays valid for the whole run.
std::span<const Option_Row> Option_Table() { return kOptions; }

std::string Parse_Command_Options(std::vector<std::string> args, Command_Options& options) {
  // Nothing from an earlier parse survives. After a failure, options holds what was applied before
  // the bad argument, and params is still empty.
  options = Command_Options();
  size_t i = 0;
  // The value of a valued option: the rest of its argument, else the next argument.
  auto take_value = [&](const Option_Row& row, std::string value, bool has_value,
                        std::string& error) {
    // The next argument is taken whatever it looks like: "-o -q" writes to a file named "-q". With
    // has_value set, an empty value is not filled from the next argument, so "--output=" is an
    // error.
    if (!has_value && i < args.size()) value = args[i++];
    if (value.empty()) error = "tq: " + std::string(row.long_name) + " needs " + Needs(row);
    return value;
  };
  // The size test leaves a lone "-" as the source name, which stands for standard input.
  while (i < args.size() && args[i].size() > 1 && args[i][0] == '-') {
    const std::string& arg = args[i++];
    // i is already past "--", so it is erased with the options and a source name starting with "-"
    // can follow.
    if (arg == "--") break;
    std::string error;
    if (arg.starts_with("--")) {
      const size_t equals = arg.find('=');
      // Only the first "=" splits: "--define=A=B" gives the name "--define" and the value "A=B".
      // Without one, equals is npos and substr takes the whole argument.
      const std::string name = arg.substr(0, equals);
      const auto row = std::find_if(kOptions.begin(), kOptions.end(),
                                    [&](const Option_Row& r) { return r.long_name == name; });
      if (row == kOptions.end()) return "tq: unknown option " + name;
      const bool has_value = equals != std::string::npos;
      std::string value;
      if (row->value_name.empty()) {
        if (has_value) return "tq: " + name + " takes no value";
      } else {
        value = take_value(*row, has_value ? arg.substr(equals + 1) : "", has_value, error);
        if (!error.empty()) return error;
      }
      error = Apply(*row, value, options);
      if (!error.empty()) return error;
      continue;
    }
    // Short options, several in one argument; a valued one takes the rest of it.
    for (size_t k = 1; k < arg.size(); ++k) {
      // In "-qo FILE", k = 1 applies the flag q, then k = 2 finds o with nothing attached and
      // takes FILE from the next argument. In "-oq" the q is the value of o, not a flag.
      const auto row = std::find_if(kOptions.begin(), kOptions.end(),
                                    [&](const Option_Row& r) { return r.short_name == arg[k]; });
      if (row == kOptions.end()) return "tq: unknown option " + arg;
      std::string value;
      if (!row->value_name.empty()) {
        const bool attached = k + 1 < arg.size();
        value = take_value(*row, attached ? arg.substr(k + 1) : "", attached, error);
        if (!error.empty()) return error;
        // The value used up the rest of the argument, so this ends the loop over its letters.
        k = arg.size();
      }
      error = Apply(*row, value, options);
      if (!error.empty()) return error;
    }
  }
  // i counts the arguments consumed, values and "--" included, so it must be read before they are
  // erased.
  options.options_given = i > 0;
  // The parameters keep their place: a hundred thousand of them are not copied.
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
  options.params = std::move(args);
  return "";
}

std::string Help_Text(std::string_view program) {
  std::string text =
      "Usage: " + std::string(program) +
      " [OPTION]... SOURCE[.tq] [PARAMETER]...   (SOURCE - reads standard input)\r\n";
  for (const Option_Row& row : kOptions) {
    std::string line = "  ";
    // Both branches add four characters, so the long names line up with or without a short form.
    line += row.short_name != 0 ? std::string{'-', row.short_name, ','} + " " : "    ";
    line += row.long_name;
    if (!row.value_name.empty()) {
      line += '=';
      line += row.value_name;
    }
    // Pads to column 30 where the help begins; a longer line is not cut, its help just starts
    // further right.
    if (line.size() < 30) line.resize(30, ' ');
    text += line + " " + std::string(row.help) + "\r\n";
  }
  text +=
      "The page language (directives, definitions, built-ins, functions) is described in\r\n"
      "the manual: man tq, or tq.html in the Windows zip.\r\n";
  return text;
}

}  // namespace tq
