// The messages of --message-format=gnu, --strict and -I through whole runs: where each
// warning is placed (file, line, the chain of including lines) and what it says.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Driver.h"
#include "passes/Directives.h"
#include "passes/File_Functions.h"
#include "platform/Platform.h"
#include "support/Fake_Platform.h"
#include "text/Text_Ops.h"

namespace tq {
namespace {

using Files = std::map<std::string, std::string>;

struct Outcome {
  int exit_code;
  std::string out, err;
  int beeps;
};

// The gnu form's lines with the system's newline (CR LF on Windows) taken back to "\n", so
// that one expectation serves every build; the e2e cases hold the Windows bytes.
std::string Lf_Lines(std::string text) {
  if (kNative_Newline == "\n") return text;
  std::string out;
  for (size_t at = 0; at < text.size(); ++at)
    if (text.compare(at, kNative_Newline.size(), kNative_Newline) == 0) {
      out += '\n';
      at += kNative_Newline.size() - 1;
    } else {
      out += text[at];
    }
  return out;
}

// Runs tq in /site on files (names from /site) with params.
Outcome Run_With(const Files& files, const std::vector<std::string>& params) {
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  for (const auto& [name, contents] : files) fake.files[name].contents = contents;
  const int code = Run_Tq(fake, params);
  bool gnu = false;
  for (size_t k = 0; k < params.size(); ++k)
    gnu = gnu || params[k] == "--message-format=gnu" ||
          (params[k] == "--message-format" && k + 1 < params.size() && params[k + 1] == "gnu");
  return Outcome{code, fake.out, gnu ? Lf_Lines(fake.err) : fake.err, fake.beeps};
}

// Every warning lands at the line of the file that holds its text, whatever the passes did to
// the page before: comment lines dropped, parts inserted (nested, pre, twice), values and
// parameters holding line breaks.
TEST(Messages, LinesKeepTheirOrigins) {
  const struct {
    const char* name;
    Files files;
    std::vector<std::string> params;  // after the options
    const char* err;
  } cases[] = {
      {"comment lines counted",
       {{"page.tq", "; one\r\n// two\r\nrem three\r\n$x$\r\n"}},
       {"page"},
       "page.tq:4: warning: '$x$' left in the page\n"},
      {"line breaks of every kind counted as read",
       {{"page.tq", "a\rb\nc\r\n\r\n$x$\n"}},
       {"page"},
       "page.tq:5: warning: '$x$' left in the page\n"},
      {"nested parts give the chain, innermost first",
       {{"page.tq", "top\r\n%insert_file% parts/a.txt\r\n$t$\r\n"},
        {"parts/a.txt", "; c\r\n%insert_file% b.txt\r\n$a$\r\n"},
        {"b.txt", "b\r\n$b$\r\n"}},
       {"page"},
       "In file included from parts/a.txt:2,\n"
       "                 from page.tq:2:\n"
       "b.txt:2: warning: '$b$' left in the page\n"
       "In file included from page.tq:2:\n"
       "parts/a.txt:3: warning: '$a$' left in the page\n"
       "page.tq:3: warning: '$t$' left in the page\n"},
      {"the same part twice: each insertion its own chain",
       {{"page.tq", "%insert_file% p.txt\r\nmid\r\n%insert_file% p.txt\r\n"}, {"p.txt", "$p$\r\n"}},
       {"page"},
       "In file included from page.tq:1:\n"
       "p.txt:1: warning: '$p$' left in the page\n"
       "In file included from page.tq:3:\n"
       "p.txt:1: warning: '$p$' left in the page\n"},
      {"a pre part's lines as read",
       {{"page.tq", "x\r\n%insert_file_aspre% code.txt\r\n"}, {"code.txt", "; kept\r\n<$q$>\r\n"}},
       {"page"},
       "In file included from page.tq:2:\n"
       "code.txt:2: warning: '$q$' left in the page\n"},
      {"a parameter holding breaks splits its line: every piece keeps the origin",
       {{"page.tq", "; c\r\n$this_param_1$ $x$\r\n$y$\r\n"}},
       {"page", "a\nb\r\rc"},
       "page.tq:2: warning: '$x$' left in the page\npage.tq:3: warning: '$y$' left in the page\n"},
      {"a break at either end of a value",
       {{"page.tq", "$this_param_1$$x$$this_param_1$\r\n$y$\r\n"}},
       {"page", "\r"},
       "page.tq:1: warning: '$x$' left in the page\npage.tq:2: warning: '$y$' left in the page\n"},
      {"a name brought in by a value stands where the value went",
       {{"page.tq", "%include_usr% defs.txt\r\n\r\n$v$\r\n"}, {"defs.txt", "$v$=has $z$\r\n"}},
       {"page"},
       "page.tq:3: warning: '$z$' left in the page\n"},
      {"a definition directive's line is gone, the lines after it keep theirs",
       {{"page.tq", "%include_usr% defs.txt\r\n%include_usr% defs.txt\r\n$n$\r\n"},
        {"defs.txt", "$a$=1\r\n"}},
       {"page"},
       "page.tq:3: warning: '$n$' left in the page\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> params = {"--strict", "--message-format=gnu"};
    params.insert(params.end(), c.params.begin(), c.params.end());
    const Outcome run = Run_With(c.files, params);
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.beeps, 0) << c.name;
  }
}

// Missing files at each depth and a part met twice: the warnings name the including file and
// line; the chain is written when it differs from the last one written.
TEST(Messages, MissingFilesAtEachDepth) {
  const Files files = {
      {"page.tq", "%include_usr% nodefs.txt\r\n%insert_file% a.txt\r\n%insert_file% gone.txt\r\n"},
      {"a.txt", "%insert_file% b.txt\r\n%insert_file% gone.txt\r\n"},
      {"b.txt", "%insert_file% gone.txt\r\n"},
  };
  // Each walk warns about the directives still waiting, from the bottom of the page up.
  const Outcome gnu = Run_With(files, {"--message-format=gnu", "page"});
  EXPECT_EQ(gnu.exit_code, 0);
  EXPECT_EQ(gnu.err,
            "page.tq:1: warning: %include_usr%: file 'nodefs.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from page.tq:2:\n"
            "a.txt:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from page.tq:2:\n"
            "a.txt:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from a.txt:1,\n"
            "                 from page.tq:2:\n"
            "b.txt:1: warning: %insert_file%: file 'gone.txt' not found\n");
  EXPECT_EQ(gnu.beeps, 0);
  // The classic form stays as it was, closing line and bell included.
  const Outcome classic = Run_With(files, {"page"});
  EXPECT_EQ(classic.err.substr(0, 67),
            ">>> (%include_usr%) Warning: include file <nodefs.txt> not found!\r\n");
  EXPECT_EQ(classic.beeps, 7);
  EXPECT_NE(classic.err.find(">>> Caution: <page.tq>"), std::string::npos);
}

// The page on standard input is "-" in the messages; its parts are named from the start folder.
TEST(Messages, StandardInputIsNamedDash) {
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.in = "x\r\n%insert_file% gone.txt\r\n%insert_file% sub/p.txt\r\n";
  fake.files["sub/p.txt"].contents = "$left$\r\n";
  EXPECT_EQ(Run_Tq(fake, {"--message-format=gnu", "--strict", "-"}), 0);
  EXPECT_EQ(Lf_Lines(fake.err),
            "-:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "-:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from -:3:\n"
            "sub/p.txt:1: warning: '$left$' left in the page\n");
}

TEST(Messages, NestedTooDeeply) {
  const Outcome run = Run_With(
      {{"page.tq", "%insert_file% self.txt\r\n"}, {"self.txt", "x\r\n%insert_file% self.txt\r\n"}},
      {"--message-format=gnu", "page"});
  EXPECT_EQ(run.exit_code, 0);
  // 64 insertions deep: the chain names every one of them.
  const std::string last =
      "self.txt:2: warning: %insert_file%: file 'self.txt' nested too "
      "deeply, not inserted\n";
  ASSERT_GE(run.err.size(), last.size());
  EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last);
  EXPECT_EQ(run.err.substr(0, 37), "In file included from self.txt:2,\n   ");
  EXPECT_NE(run.err.find("                 from page.tq:1:\n"), std::string::npos);
}

// The closing texts under gnu: no success or caution line, the failure report and a missing
// source on standard error as "tq: error: ".
TEST(Messages, GnuClosingTexts) {
  const struct {
    const char* name;
    Files files;
    std::vector<std::string> params;
    int exit_code;
    const char* out;
    const char* err;
  } cases[] = {
      {"success", {{"page.tq", "x\r\n"}}, {"page"}, 0, "x\r\n", ""},
      {"missing source", {}, {"page"}, 1, "", "tq: error: file 'page.tq' not found\n"},
      {"failure report",
       {{"page.tq", "%insert_file% locked.txt\r\n"}, {"locked.txt", ""}},
       {"page"},
       1,
       "",
       nullptr},
      {"fatal warnings: no caution line, no page",
       {{"page.tq", "%insert_file% gone.txt\r\n"}},
       {"--fatal-warnings", "page"},
       1,
       "",
       "page.tq:1: warning: %insert_file%: file 'gone.txt' not found\n"},
      {"classic chosen by name",
       {{"page.tq", "x\r\n"}},
       {"--message-format", "classic", "page"},
       0,
       "x\r\n",
       nullptr},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.current_dir = "/site";
    for (const auto& [name, contents] : c.files) fake.files[name].contents = contents;
    fake.files["locked.txt"].readable = false;
    std::vector<std::string> params;
    if (std::string(c.name) != "classic chosen by name") params.push_back("--message-format=gnu");
    params.insert(params.end(), c.params.begin(), c.params.end());
    EXPECT_EQ(Run_Tq(fake, params), c.exit_code) << c.name;
    EXPECT_EQ(fake.out, c.out) << c.name;
    if (c.err != nullptr) {
      EXPECT_EQ(params[0] == "--message-format=gnu" ? Lf_Lines(fake.err) : fake.err, c.err)
          << c.name;
    }
  }
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents = "%insert_file% locked.txt\r\n";
  fake.files["locked.txt"].readable = false;
  EXPECT_EQ(Run_Tq(fake, {"--message-format=gnu", "page"}), 1);
  const std::string err = Lf_Lines(fake.err);
  EXPECT_EQ(err.substr(0, 11), "tq: error: ");
  EXPECT_EQ(err.substr(err.size() - 2), ".\n");
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line
  EXPECT_EQ(err.find("Failure"), std::string::npos);
}

// The five warnings of --strict, each kind, and the texts that look a little like them.
TEST(Messages, StrictWarnings) {
  const struct {
    const char* page;
    const char* err;  // gnu form, page.tq lines
  } cases[] = {
      {"%insert_fiel% parts/a.txt\r\n", "page.tq:1: warning: unknown directive '%insert_fiel%'\n"},
      {"  %Include_Usr% defs.txt\r\n%INSERT_FILE_ASPRE% defs.txt\r\n%ident% 2\r\n%popident%\r\n",
       ""},
      {"\t%Bogus_2% x\r\n", "page.tq:1: warning: unknown directive '%Bogus_2%'\n"},
      {"%year% is a defined name\r\n", ""},
      {"a %get_fle_size(x)% b\r\n", "page.tq:1: warning: unknown function '%get_fle_size('\n"},
      {"%Get_File_Filesize(x)% %MAKE_URL_CANONICAL(a b)%\r\n", ""},
      {"%get_file_filesize(x\r\n",
       "page.tq:1: warning: '%get_file_filesize(' has no closing ')%'\n"},
      {"$sit$ and $this_filename$\r\n", "page.tq:1: warning: '$sit$' left in the page\n"},
      {"$a$b$ $c_1$\r\n",
       "page.tq:1: warning: '$a$' left in the page\npage.tq:1: warning: '$c_1$' left in the "
       "page\n"},
      {"width:100%; 50% off; $5 or $10; 100%(x); %1$; $ x$; $_a$; %%\r\n", ""},
      {"%ident% $indent_only$\r\n\r\n", ""},
  };
  for (const auto& c : cases) {
    const Outcome run = Run_With({{"page.tq", c.page}, {"defs.txt", "%year%=2027\r\n"}},
                                 {"--strict", "--message-format=gnu", "-D", "%year%=2027", "page"});
    EXPECT_EQ(run.err, c.err) << c.page;
    EXPECT_EQ(run.exit_code, 0) << c.page;
  }
}

// Every directive and every inline function of the tables is tq's own: --strict is silent on
// each, in any letter case (a row added to a table is known to it at once).
TEST(Messages, StrictKnowsEveryRowOfTheTables) {
  std::string page;
  for (const Directive_Row& row : kDirectives) {
    std::string name(row.name);
    if (!name.ends_with('%')) name += '%';
    page += Upper_Locale(name, kCharset_Windows_1252) + " x.txt\r\n";
  }
  for (const File_Function& function : kFile_Functions)
    page += "a " + std::string(function.name) + "x)% b\r\n";
  const Outcome run = Run_With({{"page.tq", page}}, {"--strict", "--message-format=gnu", "page"});
  EXPECT_EQ(run.err.find("unknown"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("no closing"), std::string::npos) << run.err;
}

TEST(Messages, StrictDefinitionFiles) {
  const Files files = {
      {"page.tq", "one\r\n%include_usr% defs.txt\r\n"},
      {"defs.txt", "$a$=1\r\n\r\n  \r\n; comment\r\nno definition\r\n=x\r\n $b$ = 2\r\n"},
  };
  const Outcome gnu = Run_With(files, {"--strict", "--message-format=gnu", "page"});
  EXPECT_EQ(gnu.err,
            "In file included from page.tq:2:\n"
            "defs.txt:5: warning: not a definition: 'no definition'\n"
            "defs.txt:6: warning: not a definition: '=x'\n");
  const Outcome classic = Run_With(files, {"--strict", "page"});
  EXPECT_EQ(classic.err,
            ">>> (--strict) Warning: not a definition: 'no definition' in <defs.txt> line 5!\r\n"
            ">>> (--strict) Warning: not a definition: '=x' in <defs.txt> line 6!\r\n"
            ">>> Caution: <page.tq> has warnings and/ or errors.\r\n");
  EXPECT_EQ(classic.beeps, 2);
  // A warning of --strict is a warning: --fatal-warnings fails the run.
  EXPECT_EQ(Run_With(files, {"--strict", "--fatal-warnings", "page"}).exit_code, 1);
  // Without --strict none of them is written.
  const Outcome plain = Run_With(files, {"--message-format=gnu", "page"});
  EXPECT_EQ(plain.err, "");
}

// -I: a relative name not found from the page's folder is looked for in each folder in order;
// the names inside a part found there are looked for from the page's folder first.
TEST(Messages, IncludeDirs) {
  const Files files = {
      {"page.tq",
       "%include_usr% d.txt\r\n%insert_file% p.txt\r\n%insert_file% both.txt\r\n"
       "%get_file_filesize(f.bin)%\r\n$d$\r\n%insert_file% /abs/x.txt\r\n"
       "%insert_file% nowhere.txt\r\n"},
      {"/site/inc/d.txt", "$d$=defined\r\n"},
      {"/site/inc/p.txt", "in inc\r\n%insert_file% near.txt\r\n"},
      {"near.txt", "near the page\r\n"},
      {"/site/inc/near.txt", "never\r\n"},
      {"/site/inc/both.txt", "first folder\r\n"},
      {"/site/more/both.txt", "second folder\r\n"},
      {"/site/more/f.bin", "12345"},
      {"/site/inc//abs/x.txt", "an absolute name is never looked for elsewhere\r\n"},
  };
  const Outcome run = Run_With(files, {"-I", "inc", "--include-dir=more", "--message-format=gnu",
                                       "--depfile", "d", "--target", "t", "page"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "<!-- tq: start of include file \"p.txt\" -->\r\nin inc\r\n"
            "<!-- tq: start of include file \"near.txt\" -->\r\nnear the page\r\n"
            "<!-- tq: end of include file \"near.txt\" -->\r\n"
            "<!-- tq: end of include file \"p.txt\" -->\r\n"
            "<!-- tq: start of include file \"both.txt\" -->\r\nfirst folder\r\n"
            "<!-- tq: end of include file \"both.txt\" -->\r\n5\r\ndefined\r\n"
            "%insert_file% /abs/x.txt\r\n%insert_file% nowhere.txt\r\n");
  const std::string missing =
      "page.tq:7: warning: %insert_file%: file 'nowhere.txt' not found (looked in inc, more)\n";
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  // -I alone: the classic texts stay as they are, the files are found all the same.
  const Outcome classic = Run_With(files, {"-I", "inc", "--include-dir=more", "page"});
  EXPECT_EQ(classic.out, run.out);
  EXPECT_NE(
      classic.err.find(">>> (%insert_file%) Warning: include file <nowhere.txt> not found!\r\n"),
      std::string::npos);
  EXPECT_EQ(classic.err.find("looked in"), std::string::npos);
  // A warning inside a part found in a folder names it from the start folder.
  const Outcome nested = Run_With({{"page.tq", "%insert_file% p.txt\r\n"},
                                   {"/site/inc/p.txt", "x\r\n%insert_file% gone.txt\r\n"}},
                                  {"-Iinc", "--message-format=gnu", "page"});
  EXPECT_EQ(nested.err,
            "In file included from page.tq:1:\n"
            "inc/p.txt:2: warning: %insert_file%: file 'gone.txt' not found (looked in inc)\n");
}

TEST(Messages, OptionErrors) {
  for (const auto& [params, message] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--message-format=xml", "page"}, "tq: unknown message format xml\r\n"},
           {{"--message-format", "GNU", "page"}, "tq: unknown message format GNU\r\n"},
           {{"--message-format="}, "tq: --message-format needs a format name\r\n"},
           {{"-I"}, "tq: --include-dir needs a folder name\r\n"},
           {{"--strict=yes", "page"}, "tq: --strict takes no value\r\n"},
       }) {
    testing::Fake_Platform fake;
    fake.files["page.tq"].contents = "x\r\n";
    EXPECT_EQ(Run_Tq(fake, params), 2) << params[0];
    EXPECT_EQ(fake.err, message + "Try 'tq --help' for more information.\r\n") << params[0];
  }
}

}  // namespace
}  // namespace tq
