#include "pipeline/Command_Options.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using Args = std::vector<std::string>;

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
  };
  for (const auto& c : cases) {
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
    EXPECT_FALSE(options.Changes_The_Run());
  }
}

TEST(Parse_Command_Options, HelpAndVersion) {
  Command_Options options;
  EXPECT_EQ(Parse_Command_Options({"--help"}, options), "");
  EXPECT_TRUE(options.help);
  EXPECT_FALSE(options.Changes_The_Run());
  EXPECT_EQ(Parse_Command_Options({"-o", "x", "--version", "page"}, options), "");
  EXPECT_TRUE(options.version);
  EXPECT_TRUE(options.Changes_The_Run());
}

TEST(Parse_Command_Options, Errors) {
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--x"}, "tq: unknown option --x"},
      {{"--x=1", "page"}, "tq: unknown option --x"},
      {{"-"}, "tq: unknown option -"},
      {{"-page"}, "tq: unknown option -page"},
      {{"-ofile", "page"}, "tq: unknown option -ofile"},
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
      // Options end at the source name, so a later one is no error.
      {{"page", "--x"}, ""},
  };
  for (const auto& c : cases) {
    Command_Options options;
    EXPECT_EQ(Parse_Command_Options(c.args, options), c.message) << c.args[0];
  }
}

}  // namespace
}  // namespace tq
