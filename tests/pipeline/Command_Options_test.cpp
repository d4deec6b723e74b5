/*
 * Checks how the command line is split into options and page parameters, and that the help text
 * covers the options. Parse_Command_Options fills the Command_Options it is given and returns an
 * empty string on success or else the message for the user. Options are read up to the source name
 * or "--", and what follows goes to params as it is. The help test walks Option_Table, so a row
 * added there is checked without a change here.
 */
#include "pipeline/Command_Options.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using Args = std::vector<std::string>;

// An option that needs a value takes the next argument even if it starts with "-", so --depfile -d
// gives "-d". In -qo o.html the q needs nothing and o takes the next argument. A lone "-" is a
// source name and ends the options.
TEST(Parse_Command_Options, Forms) {
  const struct {
    const char* name;
    Args args;
    const char* output;
    const char* depfile;
    const char* target;
    bool fatal_warnings;
    Args params;
  } cases[] = {
      {"no options", {"page", "-x"}, "", "", "", false, {"page", "-x"}},
      {"joined value", {"--output=o.html", "page"}, "o.html", "", "", false, {"page"}},
      {"separate value", {"--output", "o.html", "page"}, "o.html", "", "", false, {"page"}},
      {"short form", {"-o", "o.html", "page", "1"}, "o.html", "", "", false, {"page", "1"}},
      {"value with =", {"--target=a=b", "page"}, "", "", "a=b", false, {"page"}},
      {"value starting with -", {"--depfile", "-d", "page"}, "", "-d", "", false, {"page"}},
      {"every option",
       {"--fatal-warnings", "--depfile=d", "--target", "t", "-o", "o", "p"},
       "o",
       "d",
       "t",
       true,
       {"p"}},
      {"-- ends them", {"--", "-page", "--output"}, "", "", "", false, {"-page", "--output"}},
      {"the later value wins", {"-o", "a", "-o", "b", "p"}, "b", "", "", false, {"p"}},
      {"options only", {"--fatal-warnings"}, "", "", "", true, {}},
      {"short value attached", {"-oo.html", "page"}, "o.html", "", "", false, {"page"}},
      {"short options bundled", {"-qo", "o.html", "page"}, "o.html", "", "", false, {"page"}},
      {"- is the source", {"-o", "o", "-", "-x"}, "o", "", "", false, {"-", "-x"}},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, so an expected "" or false is the default and not left from the
    // row before.
    Command_Options options;
    EXPECT_EQ(Parse_Command_Options(c.args, options), "") << c.name;
    EXPECT_EQ(options.output, c.output) << c.name;
    EXPECT_EQ(options.depfile, c.depfile) << c.name;
    EXPECT_EQ(options.target, c.target) << c.name;
    EXPECT_EQ(options.fatal_warnings, c.fatal_warnings) << c.name;
    EXPECT_EQ(options.params, c.params) << c.name;
  }
}

TEST(Parse_Command_Options, Charset) {
  const struct {
    Args args;
    // Compared by address: the parser hands out the shared charset objects, and null means that no
    // charset was asked for.
    const Charset* charset;
  } cases[] = {
      {{"page"}, nullptr},
      {{"--charset", "utf-8", "page"}, &kCharset_Utf8},
      {{"--charset=UTF8", "page"}, &kCharset_Utf8},
      {{"--charset=Windows-1252", "page"}, &kCharset_Windows_1252},
      {{"--charset=cp1252", "page"}, &kCharset_Windows_1252},
      {{"--charset=utf-8", "--charset=windows-1252", "page"}, &kCharset_Windows_1252},
  };
  for (const auto& c : cases) {
    Command_Options options;
    EXPECT_EQ(Parse_Command_Options(c.args, options), "") << c.args[0];
    EXPECT_EQ(options.charset, c.charset) << c.args[0];
    // A charset alone does not count as changing the run, nor does giving no option.
    EXPECT_FALSE(options.Changes_The_Run());
  }
}

TEST(Parse_Command_Options, HelpAndVersion) {
  Command_Options options;
  EXPECT_EQ(Parse_Command_Options({"--help"}, options), "");
  EXPECT_TRUE(options.help);
  EXPECT_FALSE(options.Changes_The_Run());
  // The same object is parsed into again. Unlike --help alone, this line also gives -o, and
  // Changes_The_Run turns true.
  EXPECT_EQ(Parse_Command_Options({"-o", "x", "--version", "page"}, options), "");
  EXPECT_TRUE(options.version);
  EXPECT_TRUE(options.Changes_The_Run());
}

// Messages use the long name even when -o was typed, and show a bundle such as -qx whole. An empty
// joined value counts as missing, while a wrong value gets a message of its own. Case matters for
// --newline, so LF is unknown, though charset names are taken in capitals.
TEST(Parse_Command_Options, Errors) {
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--x"}, "tq: unknown option --x"},
      {{"--x=1", "page"}, "tq: unknown option --x"},
      {{"-page"}, "tq: unknown option -page"},
      {{"-qx", "page"}, "tq: unknown option -qx"},
      {{"--output"}, "tq: --output needs a file name"},
      {{"-o"}, "tq: --output needs a file name"},
      {{"--output=", "page"}, "tq: --output needs a file name"},
      {{"--depfile"}, "tq: --depfile needs a file name"},
      {{"--target="}, "tq: --target needs a name"},
      {{"--help=yes"}, "tq: --help takes no value"},
      {{"--fatal-warnings=1", "page"}, "tq: --fatal-warnings takes no value"},
      {{"--charset"}, "tq: --charset needs a charset name"},
      {{"--charset=latin1", "page"}, "tq: unknown charset latin1"},
      {{"--charset", "utf-16", "page"}, "tq: unknown charset utf-16"},
      {{"-D", "name", "page"}, "tq: --define needs NAME=VALUE on one line, not 'name'"},
      {{"--define=a=b\nc", "page"}, "tq: --define needs NAME=VALUE on one line, not 'a=b\nc'"},
      {{"-D"}, "tq: --define needs NAME=VALUE"},
      {{"--quiet=yes"}, "tq: --quiet takes no value"},
      {{"--newline"}, "tq: --newline needs crlf or lf"},
      {{"--newline=LF", "page"}, "tq: unknown newline LF"},
      {{"--newline", "cr", "page"}, "tq: unknown newline cr"},
      {{"--no-markers=1", "page"}, "tq: --no-markers takes no value"},
      // Options end at the source name, so a later one is no error.
      {{"page", "--x"}, ""},
  };
  for (const auto& c : cases) {
    Command_Options options;
    EXPECT_EQ(Parse_Command_Options(c.args, options), c.message) << c.args[0];
  }
}

TEST(Parse_Command_Options, QuietAndDefinitions) {
  Command_Options options;
  EXPECT_EQ(Parse_Command_Options({"-q", "-D", "$a$=1", "--define=$b$=2=3", "-D$c$=", "--", "p"},
                                  options),
            "");
  EXPECT_TRUE(options.quiet);
  // Definitions are kept in order and as typed, not split: a second "=" and an empty value both
  // pass.
  EXPECT_EQ(options.defines, (Args{"$a$=1", "$b$=2=3", "$c$="}));
  EXPECT_EQ(options.params, Args{"p"});
  EXPECT_TRUE(options.options_given);
  EXPECT_EQ(Parse_Command_Options({"--quiet", "p"}, options), "");
  EXPECT_TRUE(options.quiet);
  // Each parse starts from the defaults, so quiet from the call before must not stay set.
  EXPECT_EQ(Parse_Command_Options({"p"}, options), "");
  EXPECT_FALSE(options.quiet || options.options_given);
}

// Without options the page gets CR LF and markers; of two --newline values the later one counts.
TEST(Parse_Command_Options, NewlineAndMarkers) {
  const struct {
    Args args;
    bool lf, markers;
  } cases[] = {
      {{"page"}, false, true},
      {{"--newline=lf", "page"}, true, true},
      {{"--newline", "lf", "--newline=crlf", "page"}, false, true},
      {{"--no-markers", "--newline", "lf", "page"}, true, false},
  };
  for (const auto& c : cases) {
    Command_Options options;
    EXPECT_EQ(Parse_Command_Options(c.args, options), "") << c.args[0];
    EXPECT_EQ(options.lf, c.lf) << c.args[0];
    EXPECT_EQ(options.markers, c.markers) << c.args[0];
    EXPECT_EQ(options.params, Args{"page"}) << c.args[0];
  }
}

// Every option has a line of the help text, with its short form where it has one.
TEST(Help_Text, OneLineForEveryOption) {
  const std::string help = Help_Text("tq");
  EXPECT_TRUE(help.starts_with("Usage: tq [OPTION]... SOURCE[.tq] [PARAMETER]..."));
  size_t lines = 0;
  // Each step goes on two bytes past the CR LF found, so no break is counted twice.
  for (size_t at = 0; (at = help.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // The usage line, the options, then the two lines that say where the page language is.
  EXPECT_EQ(lines, Option_Table().size() + 3);
  EXPECT_TRUE(help.ends_with(" man tq, or tq.html in the Windows zip.\r\n"));
  // The first LF must be the second byte of the first CR LF, so no bare LF comes before it.
  EXPECT_EQ(help.find('\n'), help.find("\r\n") + 1);
  for (const Option_Row& row : Option_Table()) {
    // A short form such as "-o, " is four characters, and four blanks stand in where there is
    // none, so the long names line up.
    std::string shown = row.short_name != 0 ? std::string{'-', row.short_name, ','} + " " : "    ";
    shown += row.long_name;
    if (!row.value_name.empty()) shown += "=" + std::string(row.value_name);
    // The break and two blanks before and the blank after pin the whole entry, so a longer name
    // that starts alike cannot match.
    EXPECT_NE(help.find("\r\n  " + shown + " "), std::string::npos) << row.long_name;
  }
}

}  // namespace
}  // namespace tq
