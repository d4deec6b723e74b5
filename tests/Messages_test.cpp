// The messages of --message-format=gnu, --strict and -I through whole runs: where each
// warning is placed (file, line, the chain of including lines) and what it says.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Diag_Out.h"
#include "Driver.h"
#include "passes/Directives.h"
#include "passes/File_Functions.h"
#include "platform/Platform.h"
#include "support/Fake_Platform.h"
#include "text/Text_Ops.h"

namespace tq {
namespace {

using Files = std::map<std::string, std::string>;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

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
    // A page with a definition: its "$NAME$" left are warned.
    std::vector<std::string> params = {"--strict", "--message-format=gnu", "-D", "$defined$=1"};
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
  // Each walk warns about the directives still waiting, down the page as the walk read it.
  const Outcome gnu = Run_With(files, {"--message-format=gnu", "page"});
  EXPECT_EQ(gnu.exit_code, 0);
  EXPECT_EQ(gnu.err,
            "page.tq:1: warning: %include_usr%: file 'nodefs.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from page.tq:2:\n"
            "a.txt:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from a.txt:1,\n"
            "                 from page.tq:2:\n"
            "b.txt:1: warning: %insert_file%: file 'gone.txt' not found\n"
            "In file included from page.tq:2:\n"
            "a.txt:2: warning: %insert_file%: file 'gone.txt' not found\n"
            "page.tq:3: warning: %insert_file%: file 'gone.txt' not found\n");
  EXPECT_EQ(gnu.beeps, 0);
  // The classic form stays as it was, closing line and bell included.
  const Outcome classic = Run_With(files, {"page"});
  EXPECT_EQ(classic.err.substr(0, 67),
            ">>> (%include_usr%) Warning: include file <nodefs.txt> not found!\r\n");
  EXPECT_EQ(classic.beeps, 7);
  EXPECT_NE(classic.err.find(">>> Caution: <page.tq>"), std::string::npos);
}

// The gnu form writes the warnings of a walk over the parts down the page, as a compiler writes
// its warnings, the walks and the passes in the order they run; the classic form keeps its
// order, the last directive first.
TEST(Messages, GnuWarningsInLineOrder) {
  const struct {
    const char* name;
    Files files;
    std::vector<std::string> options;
    const char* gnu;      // how the messages start
    const char* holds;    // lines they hold; null: not compared
    const char* classic;  // the warnings' lines before the closing one; null: not compared
  } cases[] = {
      {"two lines of the page",
       {{"page.tq", "%insert_file% a.txt\r\n%insert_file_aspre% b.txt\r\n"}},
       {},
       "page.tq:1: warning: %insert_file%: file 'a.txt' not found\n"
       "page.tq:2: warning: %insert_file%: file 'b.txt' not found\n",
       nullptr,
       ">>> (%insert_file%) Warning: include file <b.txt> not found!\r\n"
       ">>> (%insert_file%) Warning: include file <a.txt> not found!\r\n"},
      {"two lines of a part, one chain for both",
       {{"page.tq", "top\r\n%insert_file% part.txt\r\n"},
        {"part.txt", "%insert_file% x.txt\r\n; c\r\n%insert_file% y.txt\r\n"}},
       {},
       "In file included from page.tq:2:\n"
       "part.txt:1: warning: %insert_file%: file 'x.txt' not found\n"
       "part.txt:3: warning: %insert_file%: file 'y.txt' not found\n",
       nullptr,
       ">>> (%insert_file%) Warning: include file <y.txt> not found!\r\n"
       ">>> (%insert_file%) Warning: include file <x.txt> not found!\r\n"},
      {"the last walk: both lines of a part nested too deeply",
       {{"page.tq", "%insert_file% self.txt\r\n"},
        {"self.txt", "%insert_file% gone.txt\r\n%insert_file% self.txt\r\n"}},
       {},
       "In file included from page.tq:1:\n"
       "self.txt:1: warning: %insert_file%: file 'gone.txt' not found\n",
       ":\nself.txt:1: warning: %insert_file%: file 'gone.txt' nested too deeply, not inserted\n"
       "self.txt:2: warning: %insert_file%: file 'self.txt' nested too deeply, not inserted\n",
       nullptr},
      {"the passes in the order they run: definitions, parts, --strict",
       {{"page.tq", "%insert_file% a.txt\r\n$this_x$\r\n%include_usr% d.txt\r\n%pushindent%\r\n"}},
       {"--strict"},
       "page.tq:3: warning: %include_usr%: file 'd.txt' not found\n"
       "page.tq:1: warning: %insert_file%: file 'a.txt' not found\n"
       "page.tq:4: warning: unknown directive '%pushindent%'\n"
       "page.tq:2: warning: '$this_x$' left in the page\n",
       nullptr,
       nullptr},
      {"--strict: names looked for together, warned down the page in both forms",
       {{"page.tq", "%include_usr% d.txt\r\nfoo XZY\r\nwith ABC\r\n"},
        {"d.txt", "AB=1\r\nZ=zz\r\n"}},
       {"--strict"},
       "page.tq:2: warning: 'Z' is replaced inside 'XZY': its name has no delimiter\n"
       "page.tq:3: warning: 'AB' is replaced inside 'ABC': its name has no delimiter\n",
       nullptr,
       ">>> (--strict) Warning: 'Z' is replaced inside 'XZY': its name has no delimiter in "
       "<page.tq> line 2!\r\n"
       ">>> (--strict) Warning: 'AB' is replaced inside 'ABC': its name has no delimiter in "
       "<page.tq> line 3!\r\n"},
      {"--strict: a <pre> block above the page's first UTF-8; functions along a line",
       {{"page.tq",
         "<pre>\r\n\r\n</pre>\r\n<p>\xE4\xB8\xAD</p>\r\n"
         "%get_file_filedate(n1)% %get_file_filesize(n2)%\r\n"}},
       {"--strict"},
       "page.tq:5: warning: '%get_file_filedate(': file 'n1' not found\n"
       "page.tq:5: warning: '%get_file_filesize(': file 'n2' not found\n"
       "page.tq:2: warning: blank line inside <pre> removed\n"
       "page.tq:4: warning: the page is UTF-8 read as windows-1252",
       nullptr,
       nullptr},
      {"a failure: the warnings below the failing part first, down the page",
       {{"page.tq", "%insert_file% locked.txt\r\n%insert_file% a.txt\r\n%insert_file% b.txt\r\n"}},
       {},
       "page.tq:2: warning: %insert_file%: file 'a.txt' not found\n"
       "page.tq:3: warning: %insert_file%: file 'b.txt' not found\n"
       "tq: error: ",
       nullptr,
       nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::string> gnu_params = c.options, classic_params = c.options;
    gnu_params.push_back("--message-format=gnu");
    gnu_params.push_back("page");
    classic_params.push_back("page");
    Files files = c.files;
    const auto run = [&](const std::vector<std::string>& params) {
      testing::Fake_Platform fake;
      fake.current_dir = "/site";
      for (const auto& [name, contents] : files) fake.files[name].contents = contents;
      fake.files["locked.txt"].readable = false;
      Run_Tq(fake, params);
      return fake.err;
    };
    const std::string gnu = Lf_Lines(run(gnu_params)), classic = run(classic_params);
    EXPECT_EQ(gnu.substr(0, std::strlen(c.gnu)), c.gnu) << c.name;
    const std::string caution = ">>> Caution: <page.tq> has warnings and/ or errors.\r\n";
    if (c.classic != nullptr) {
      EXPECT_EQ(classic, c.classic + caution) << c.name;
    }
    if (c.holds != nullptr) {
      EXPECT_NE(gnu.find(c.holds), std::string::npos) << c.name;
    }
  }
}

// The page on standard input is "-" in the messages; its parts are named from the start folder.
TEST(Messages, StandardInputIsNamedDash) {
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.in = "x\r\n%insert_file% gone.txt\r\n%insert_file% sub/p.txt\r\n";
  fake.files["sub/p.txt"].contents = "$left$\r\n";
  EXPECT_EQ(Run_Tq(fake, {"--message-format=gnu", "--strict", "-D", "$d$=1", "-"}), 0);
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
      {"\t%PushIndent% x\r\n", "page.tq:1: warning: unknown directive '%PushIndent%'\n"},
      // Only a name that looks like tq's is a typo.
      {"\t%Bogus_2% x\r\n%PATH% is searched\r\n%E4%20\r\n", ""},
      {"%year% is a defined name\r\n", ""},
      {"a %get_fle_size(x)% b\r\n", "page.tq:1: warning: unknown function '%get_fle_size('\n"},
      {"%Get_File_Filesize(defs.txt)% %MAKE_URL_CANONICAL(a b)%\r\n", ""},
      {"%get_file_filesize(x\r\n",
       "page.tq:1: warning: '%get_file_filesize(' has no closing ')%'\n"},
      {"$sit$ and $this_filename$\r\n", "page.tq:1: warning: '$sit$' left in the page\n"},
      {"$a$b$ $c_1$\r\n",
       "page.tq:1: warning: '$a$' left in the page\npage.tq:1: warning: '$c_1$' left in the "
       "page\n"},
      {"width:100%; 50% off; $5 or $10; 100%(x); %1$; $ x$; $_a$; %%\r\n", ""},
      {"printf(\"%d(%s(\", n); %PATH%; a%E4%b.html; %Foo(x); %x_y(\r\n", ""},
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

// The places where the page language changes the page unasked: each one warned by --strict at
// its file and line, in both forms, failing the run under --fatal-warnings; beside each, texts
// that look alike and are written as they are, which get no warning. The page's bytes are the
// same with and without --strict.
TEST(Messages, StrictTraps) {
  const struct {
    const char* name;
    Files files;
    std::vector<std::string> params;  // after the options
    const char* gnu;                  // the warnings under --message-format=gnu
    const char* classic = nullptr;    // null: the --strict classic lines of gnu's warnings
  } cases[] = {
      // A file function's file not found.
      {"a function's file missing",
       {{"page.tq", "<p>\r\n%get_file_filesize(files/rule.pdf)% bytes</p>\r\n"}},
       {"page"},
       "page.tq:2: warning: '%get_file_filesize(': file 'files/rule.pdf' not found\n"},
      {"a wildcard that matches nothing; a built-in filled into the argument first",
       {{"page.tq", "%get_file_filedate(img/*.png)% %get_file_filetime($this_filename$)%\r\n"},
        {"img/a.gif", "x"}},
       {"page"},
       "page.tq:1: warning: '%get_file_filedate(': no file matches 'img/*.png'\n"},
      {"calls of several functions on a line, warned in the line's order",
       {{"page.tq", "%get_file_filesize(a)% %get_file_version(b)% %get_file_filesize(c)%\r\n"}},
       {"page"},
       "page.tq:1: warning: '%get_file_filesize(': file 'a' not found\n"
       "page.tq:1: warning: '%get_file_version(': file 'b' not found\n"
       "page.tq:1: warning: '%get_file_filesize(': file 'c' not found\n"},
      {"found files, a call left incomplete, a function needing no file",
       {{"page.tq",
         "%get_file_version(a.exe)% %GET_FILE_FILESIZE('a.exe')%\r\n"
         "%get_file_filesize(gone.txt x\r\n%make_url_canonical(gone.txt)%\r\n"},
        {"a.exe", "MZ"}},
       {"page"},
       "page.tq:2: warning: '%get_file_filesize(' has no closing ')%'\n"},
      // A directive after other text takes the whole line.
      {"a reference directive after text",
       {{"page.tq", "<p>Size: 3 B; %insert_script_ref% a.js</p>\r\n"}},
       {"page"},
       "page.tq:1: warning: '%insert_script_ref%' takes its whole line: '<p>Size: 3 B;' before "
       "it is lost\n"},
      {"an insertion after text, and the name it then looks for",
       {{"page.tq", "x\r\n<div>%insert_file% nav.txt</div>\r\n"}, {"nav.txt", "nav\r\n"}},
       {"page"},
       "page.tq:2: warning: '%insert_file%' takes its whole line: '<div>' before it is lost\n"
       "page.tq:2: warning: %insert_file%: file 'nav.txt</div>' not found\n",
       ">>> (--strict) Warning: '%insert_file%' takes its whole line: '<div>' before it is lost "
       "in <page.tq> line 2!\r\n"
       ">>> (%insert_file%) Warning: include file <nav.txt</div>> not found!\r\n"},
      {"definition and indentation directives after text, in a part too",
       {{"page.tq", "<!-- old --> %include_usr% d.txt\r\n%insert_file% p.txt\r\n"},
        {"d.txt", "$d$=1\r\n"},
        {"p.txt", "a\r\n<li>%ident% +1\r\n"}},
       {"page"},
       "page.tq:1: warning: '%include_usr%' takes its whole line: '<!-- old -->' before it is "
       "lost\n"
       "In file included from page.tq:2:\n"
       "p.txt:2: warning: '%ident%' takes its whole line: '<li>' before it is lost\n"},
      {"directives after blanks alone",
       {{"page.tq", "  %insert_file% p.txt\r\n\t%pushident%\r\n %insert_style_ref% a.css\r\n"},
        {"p.txt", "p\r\n"}},
       {"page"},
       ""},
      // "rem" and a letter or digit: a line that goes as a comment.
      {"rem and a letter, in the page, a part and a definition file",
       {{"page.tq", "%include_usr% d.txt\r\nremarkable views\r\n%insert_file% p.txt\r\n"},
        {"p.txt", "<p>\r\nremove the cover\r\n</p>\r\n"},
        {"d.txt", "rem2=x\r\n"}},
       {"page"},
       "page.tq:2: warning: line dropped as a comment (it starts with 'rem'): 'remarkable "
       "views'\n"
       "In file included from page.tq:1:\n"
       "d.txt:1: warning: line dropped as a comment (it starts with 'rem'): 'rem2=x'\n"
       "In file included from page.tq:3:\n"
       "p.txt:2: warning: line dropped as a comment (it starts with 'rem'): 'remove the cover'\n"},
      {"rem and a letter of a charset, in UTF-8 and in Windows-1252",
       {{"page.tq",
         "<p>\r\nrem\xC3\xA8"
         "de\r\n  rem\xE8"
         "de\r\n"}},
       {"page"},
       "page.tq:2: warning: line dropped as a comment (it starts with 'rem'): 'rem\xC3\xA8"
       "de'\n"
       "page.tq:3: warning: line dropped as a comment (it starts with 'rem'): 'rem\xE8"
       "de'\n"},
      {"rem alone, before a blank or a sign, the other markers, Rem, rem in a script",
       {{"page.tq",
         "rem\r\nrem note\r\nrem: x\r\n; x\r\n// x\r\nRemarkable\r\n<script>\r\nremark\r\n"
         "</script>\r\n"}},
       {"page"},
       ""},
      // A definition without delimiters replaced inside longer words.
      {"a definition inside a longer word",
       {{"page.tq",
         "%include_usr% d.txt\r\n<link href=\"css/site.css\">\r\n<p>Our website</p>\r\n"
         "<p>websites</p>\r\n"},
        {"d.txt", "site=Pine Hill\r\n"}},
       {"page"},
       "page.tq:3: warning: 'site' is replaced inside 'website': its name has no delimiter\n"},
      {"definitions inside words, warned in the page's order",
       {{"page.tq", "%include_usr% d.txt\r\n<p>webs</p>\r\n<p>website</p>\r\n"},
        {"d.txt", "site=S\r\nweb=W\r\n"}},
       {"page"},
       "page.tq:2: warning: 'web' is replaced inside 'webs': its name has no delimiter\n"
       "page.tq:3: warning: 'site' is replaced inside 'website': its name has no delimiter\n"},
      {"a word with a byte from 0x80 at the name's end; a -D definition",
       {{"page.tq",
         "Gr\xFC\xDF"
         "e\r\n"}},
       {"-D", "gr=x", "page"},
       "page.tq:1: warning: 'gr' is replaced inside 'Gr\xFC\xDF"
       "e': its name has no "
       "delimiter\n"},
      {"whole-name matches, delimited names, matches that names replaced before take",
       {{"page.tq",
         "%include_usr% d.txt\r\nsite, (site) site.\r\n$sitemap$ $website$ $this_filename$ "
         "$this_param_1$\r\n"},
        {"d.txt", "$website$=W\r\nsite=S\r\n$sitemap$=M\r\nfile=F\r\nparam=P\r\n"}},
       {"page", "x"},
       "page.tq:3: warning: 'site' is replaced inside 'sitemap': its name has no delimiter\n"
       "page.tq:3: warning: '$Smap$' left in the page\n"},
      {"matches as the step takes them (none inside the one before), warned by where they start",
       {{"page.tq", "%include_usr% d.txt\r\na-a-ab\r\nwebsites\r\n"},
        {"d.txt", "a-a=A\r\nbs=B\r\nebsite=E\r\n"}},
       {"page"},
       "page.tq:3: warning: 'ebsite' is replaced inside 'websites': its name has no delimiter\n"
       "page.tq:3: warning: 'bs' is replaced inside 'websites': its name has no delimiter\n"},
      {"UTF-8 names whose bytes fold alike in some neighbours, each matched by its own letters",
       {{"page.tq",
         "\xEF\xBB\xBF%include_usr% d.txt\r\ny\xC5\xA4"
         "b\r\nx\xC3\x84"
         "b\r\n"},
        {"d.txt",
         "\xC3\xA4"
         "b=1\r\n\xC5\xA4"
         "b=2\r\n"}},
       {"page"},
       "page.tq:2: warning: '\xC5\xA4"
       "b' is replaced inside 'y\xC5\xA4"
       "b': its name has no delimiter\n"
       "page.tq:3: warning: '\xC3\xA4"
       "b' is replaced inside 'x\xC3\x84"
       "b': its name has no delimiter\n"},
      // A name defined twice in definition files.
      {"a name defined again, in the same file and in another",
       {{"page.tq", "%include_usr% d.txt\r\n%include_usr% e.txt\r\n"},
        {"d.txt", "$a$=1\r\n$b$=2\r\n$A$=3\r\n"},
        {"e.txt", "\r\n$B$=4\r\n"}},
       {"page"},
       "In file included from page.tq:1:\n"
       "d.txt:3: warning: '$A$' defined again: its first definition (d.txt:1) wins\n"
       "In file included from page.tq:2:\n"
       "e.txt:2: warning: '$B$' defined again: its first definition (d.txt:2) wins\n"},
      {"-D over a file's definition, the same value again",
       {{"page.tq", "%include_usr% d.txt\r\n$a$ $b$\r\n"},
        {"d.txt", "$a$=1\r\n$b$=2\r\n$b$=2\r\n"}},
       {"-D", "$a$=0", "-D", "$a$=9", "page"},
       ""},
      // Blank lines inside <pre>.
      {"blank lines in <pre>, once a block, in the page and in a plain part",
       {{"page.tq",
         "<PRE class=\"code\">\r\na\r\n\r\nb\r\n  \r\n</pre>\r\n%insert_file% p.txt\r\n"},
        {"p.txt", "<pre>\r\n\r\n</pre>\r\n"}},
       {"page"},
       "page.tq:3: warning: blank line inside <pre> removed\n"
       "In file included from page.tq:7:\n"
       "p.txt:2: warning: blank line inside <pre> removed\n"},
      {"a pre part, blank lines outside <pre>, <preview>, <pre> closed on its line",
       {{"page.tq",
         "%insert_file_aspre% code.txt\r\n<pre>x</pre>\r\n\r\n<preview>\r\n\r\n</pre>\r\n"},
        {"code.txt", "a\r\n\r\nb\r\n"}},
       {"page"},
       ""},
      {"a pre part inside <pre>: its blank lines are the part's, the page's after it count",
       {{"page.tq", "<pre>\r\n%insert_file_aspre% code.txt\r\nx\r\n\r\n</pre>\r\n"},
        {"code.txt", "a\r\n\r\nb\r\n"}},
       {"page"},
       "page.tq:4: warning: blank line inside <pre> removed\n"},
      {"the same without markers",
       {{"page.tq", "<pre>\r\n%insert_file_aspre% code.txt\r\nx\r\n\r\n</pre>\r\n"},
        {"code.txt", "a\r\n\r\nb\r\n"}},
       {"--no-markers", "page"},
       "page.tq:4: warning: blank line inside <pre> removed\n"},
      {"pre parts without markers; a pre part in a pre part in <pre>, with markers and without",
       {{"page.tq",
         "%insert_file_aspre% code.txt\r\n<pre>\r\n%insert_file_aspre% outer.txt\r\n</pre>\r\n"},
        {"code.txt", "a\r\n\r\nb\r\n"},
        {"outer.txt", "o\r\n%insert_file_aspre% code.txt\r\n\r\np\r\n"}},
       {"--no-markers", "page"},
       ""},
      {"the same with markers",
       {{"page.tq",
         "%insert_file_aspre% code.txt\r\n<pre>\r\n%insert_file_aspre% outer.txt\r\n</pre>\r\n"},
        {"code.txt", "a\r\n\r\nb\r\n"},
        {"outer.txt", "o\r\n%insert_file_aspre% code.txt\r\n\r\np\r\n"}},
       {"page"},
       ""},
      // UTF-8 read as Windows-1252.
      {"UTF-8 whose bytes the entities break",
       {{"page.tq", "<p>\xC3\xA9</p>\r\n<p>\xE4\xB8\xAD\xE6\x96\x87 \xC4\x8D\x61st</p>\r\n"}},
       {"page"},
       "page.tq:2: warning: the page is UTF-8 read as windows-1252, and its entities break "
       "'\xE4\xB8\xAD': add <meta charset=\"utf-8\">, or give --charset=utf-8 or "
       "--charset=auto\n"},
      {"a blank line in <pre>, then UTF-8 the entities break, then another: the page's order",
       {{"page.tq", "<pre>\r\n\r\n</pre>\r\n\xE4\xB8\xAD\r\n<pre>\r\n\r\n</pre>\r\n"}},
       {"page"},
       "page.tq:2: warning: blank line inside <pre> removed\n"
       "page.tq:4: warning: the page is UTF-8 read as windows-1252, and its entities break "
       "'\xE4\xB8\xAD': add <meta charset=\"utf-8\">, or give --charset=utf-8 or "
       "--charset=auto\n"
       "page.tq:6: warning: blank line inside <pre> removed\n"},
      {"UTF-8 that passes unchanged, declared, given, decided by its bytes; Windows-1252",
       {{"page.tq", "<p>\xC3\xA9</p>\r\n"},
        {"decl.tq", "<meta charset=\"utf-8\">\r\n\xE4\xB8\xAD\r\n"},
        {"latin.tq", "<p>K\xF6ln \xE4</p>\r\n"}},
       {"page"},
       ""},
      // "$NAME$" is tq's on a page with definitions, and "$this_...$" always.
      {"names left on a page without definitions",
       {{"page.tq", "AS $BODY$ x $BODY$; $apr1$r31$Hq; $N$ queens\r\n$this_filname$\r\n"}},
       {"page"},
       "page.tq:2: warning: '$this_filname$' left in the page\n"},
      // A parameter that spells an option.
      {"options after the source",
       {{"page.tq", "x\r\n"}},
       {"page", "-o", "out.html", "--fatal-warnings", "--charset=utf-8"},
       "tq: warning: parameter 1 '-o' is one of tq's options: options go before the source "
       "name\n"
       "tq: warning: parameter 3 '--fatal-warnings' is one of tq's options: options go before "
       "the source name\n"
       "tq: warning: parameter 4 '--charset=utf-8' is one of tq's options: options go before "
       "the source name\n",
       ">>> (--strict) Warning: parameter 1 '-o' is one of tq's options: options go before the "
       "source name!\r\n"
       ">>> (--strict) Warning: parameter 3 '--fatal-warnings' is one of tq's options: options "
       "go before the source name!\r\n"
       ">>> (--strict) Warning: parameter 4 '--charset=utf-8' is one of tq's options: options "
       "go before the source name!\r\n"},
      {"parameters that are none", {{"page.tq", "x\r\n"}}, {"page", "-5", "-", "--x", "a-o"}, ""},
      // A part's part looked for from the page's folder.
      {"a part's name beside it",
       {{"page.tq", "%insert_file% parts/nav.txt\r\n"},
        {"parts/nav.txt", "%insert_file% links.txt\r\n%get_file_filesize(logo.svg)%\r\n"},
        {"parts/links.txt", "l\r\n"},
        {"parts/logo.svg", "<svg/>"}},
       {"page"},
       "In file included from page.tq:1:\n"
       "parts/nav.txt:1: warning: %insert_file%: file 'links.txt' not found (parts/links.txt "
       "stands beside parts/nav.txt: names are taken from the page's folder)\n"
       "parts/nav.txt:2: warning: '%get_file_filesize(': file 'logo.svg' not found "
       "(parts/logo.svg stands beside parts/nav.txt: names are taken from the page's folder)\n",
       ">>> (%insert_file%) Warning: include file <links.txt> not found (parts/links.txt "
       "stands beside parts/nav.txt: names are taken from the page's folder)!\r\n"
       ">>> (--strict) Warning: '%get_file_filesize(': file 'logo.svg' not found "
       "(parts/logo.svg stands beside parts/nav.txt: names are taken from the page's folder) in "
       "<parts/nav.txt> line 2!\r\n"},
      {"a part's name beside a part found in an -I folder",
       {{"page.tq", "%insert_file% sub/p.txt\r\n"},
        {"/site/inc/sub/p.txt", "%insert_file% x.txt\r\n"},
        {"/site/inc/sub/x.txt", "x\r\n"}},
       {"-I", "inc", "page"},
       "In file included from page.tq:1:\n"
       "inc/sub/p.txt:1: warning: %insert_file%: file 'x.txt' not found (looked in inc) "
       "(inc/sub/x.txt stands beside inc/sub/p.txt: names are taken from the page's folder)\n",
       ">>> (%insert_file%) Warning: include file <x.txt> not found (inc/sub/x.txt stands "
       "beside inc/sub/p.txt: names are taken from the page's folder)!\r\n"},
      {"a part's name found from the page's folder, or beside no part",
       {{"page.tq", "%insert_file% parts/nav.txt\r\n%get_file_filesize(gone.txt)%\r\n"},
        {"parts/nav.txt", "%insert_file% links.txt\r\n"},
        {"links.txt", "l\r\n"}},
       {"page"},
       "page.tq:2: warning: '%get_file_filesize(': file 'gone.txt' not found\n"},
  };
  // The classic line of each --strict warning of the gnu form.
  auto classic_of = [](const std::string& gnu) {
    std::string out;
    size_t at = 0;
    while (at < gnu.size()) {
      const size_t end = gnu.find('\n', at);
      const std::string line = gnu.substr(at, end - at);
      at = end + 1;
      if (line.starts_with("In file included") || line.starts_with(" ")) continue;
      const size_t colon = line.find(':'), warning = line.find(": warning: ");
      const std::string file = line.substr(0, colon);
      const std::string number = line.substr(colon + 1, warning - colon - 1);
      out += ">>> (--strict) Warning: " + line.substr(warning + 11) + " in <" + file + "> line " +
             number + "!\r\n";
    }
    return out;
  };
  for (const auto& c : cases) {
    const bool warns = *c.gnu != '\0';
    auto with = [&](std::vector<std::string> options) {
      options.insert(options.end(), c.params.begin(), c.params.end());
      return Run_With(c.files, options);
    };
    const Outcome gnu = with({"--strict", "--message-format=gnu"});
    EXPECT_EQ(gnu.err, c.gnu) << c.name;
    EXPECT_EQ(gnu.exit_code, 0) << c.name;
    const Outcome classic = with({"--strict"});
    const std::string caution =
        warns ? ">>> Caution: <page.tq> has warnings and/ or errors.\r\n" : "";
    if (warns)
      EXPECT_EQ(classic.err, (c.classic != nullptr ? c.classic : classic_of(c.gnu)) + caution)
          << c.name;
    else
      EXPECT_EQ(classic.err.find("Warning"), std::string::npos) << c.name << classic.err;
    // Not a byte of the page changes.
    EXPECT_EQ(classic.out, with({}).out) << c.name;
    EXPECT_EQ(with({"--strict", "--fatal-warnings"}).exit_code, warns ? 1 : 0) << c.name;
  }
  // The UTF-8 row's other pages, one by one.
  for (const char* page : {"decl", "latin"}) {
    const Outcome run = Run_With({{"decl.tq", "<meta charset=\"utf-8\">\r\n\xE4\xB8\xAD\r\n"},
                                  {"latin.tq", "<p>K\xF6ln \xE4</p>\r\n"}},
                                 {"--strict", "--message-format=gnu", page});
    EXPECT_EQ(run.err, "") << page;
  }
  const Files utf8 = {{"page.tq", "<p>\xE4\xB8\xAD</p>\r\n"}};
  for (std::vector<std::string> options : {std::vector<std::string>{"--charset=utf-8"},
                                           {"--charset=auto"},
                                           {"--charset=windows-1252"}}) {
    options.insert(options.end(), {"--strict", "--message-format=gnu", "page"});
    EXPECT_EQ(Run_With(utf8, options).err, "") << options[0];
  }
}

// -I: a relative name not found from the page's folder is looked for in each folder in order;
// the names inside a part found there are looked for from the page's folder first.
// The page is read 64 bytes at a time for the <pre> tags and the "$": a tag or a name at every
// place of a long line, across the ends of those blocks, is found all the same.
TEST(Messages, StrictFindsTagsAndNamesAnywhereOnALongLine) {
  for (size_t at = 0; at < 200; ++at) {
    const std::string before(at, 'x'), after(300, 'y');
    const Outcome pre = Run_With({{"page.tq", before + "<Pre>\r\n\r\n</PRE>" + after + "\r\n"}},
                                 {"--strict", "--message-format=gnu", "page"});
    EXPECT_EQ(pre.err, "page.tq:2: warning: blank line inside <pre> removed\n") << at;
    const Outcome name = Run_With({{"page.tq", before + "$this_x$" + after + "\r\n"}},
                                  {"--strict", "--message-format=gnu", "page"});
    EXPECT_EQ(name.err, "page.tq:1: warning: '$this_x$' left in the page\n") << at;
  }
}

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

// A file function's name is looked for in the -I folders as a part's is: when nothing of that
// name stands beside the page, or only a folder; the depfile names the file found.
TEST(Messages, IncludeDirsForFileFunctions) {
  const struct {
    const char* name;
    Files files;
    const char* page;
    const char* out;
    const char* dependency;  // a line of the depfile; null: none
  } cases[] = {
      {"nothing beside the page",
       {{"/site/inc/data", "12345"}},
       "%get_file_filesize(data)%\r\n",
       "5\r\n",
       "inc/data"},
      {"a folder of that name beside the page",
       {{"data", ""}, {"/site/inc/data", "12345"}},
       "[%get_file_filesize(data)%]\r\n%insert_file% data\r\n",
       "[5]\r\n<!-- tq: start of include file \"data\" -->\r\n12345\r\n"
       "<!-- tq: end of include file \"data\" -->\r\n",
       "inc/data"},
      {"a file beside the page comes first",
       {{"data", "1"}, {"/site/inc/data", "12345"}},
       "%get_file_filesize(data)%\r\n",
       "1\r\n",
       nullptr},
      {"a folder in the first -I folder, the file in the second",
       {{"/site/inc/data", ""}, {"/site/more/data", "123"}},
       "%get_file_filesize(data)%\r\n",
       "3\r\n",
       "more/data"},
      {"a name holding ':', a part and a function (on Windows a drive's name)",
       {{"/site/inc/a:b.txt", "ab\r\n"}},
       "%insert_file% a:b.txt\r\n%get_file_filesize(a:b.txt)%\r\n",
       kWindows ? "%insert_file% a:b.txt\r\n"
                : "<!-- tq: start of include file \"a:b.txt\" -->\r\nab\r\n"
                  "<!-- tq: end of include file \"a:b.txt\" -->\r\n4\r\n",
       nullptr},
      {"a rooted name is never looked for elsewhere",
       {{"/site/inc//abs/f", "12345"}},
       "[%get_file_filesize(/abs/f)%]\r\n",
       "[]\r\n",
       nullptr},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.current_dir = "/site";
    fake.files["page.tq"].contents = c.page;
    for (const auto& [name, contents] : c.files) {
      fake.files[name].contents = contents;
      fake.files[name].is_directory = contents.empty();
    }
    EXPECT_EQ(
        Run_Tq(fake, {"-I", "inc", "-I", "more", "--depfile", "d", "--target", "t", "-q", "page"}),
        0)
        << c.name;
    EXPECT_EQ(fake.out, c.out) << c.name;
    if (c.dependency != nullptr) {
      EXPECT_NE(fake.files["/site/d"].contents.find("\n" + std::string(c.dependency) + ":"),
                std::string::npos)
          << c.name << ": " << fake.files["/site/d"].contents;
    }
  }
}

// Under --message-format=gnu a control byte of a name is escaped wherever a name is written
// (the warnings' texts too), so that a name holding a line break cannot pass for another
// message's line.
TEST(Messages, GnuNamesEscapeControlBytes) {
  const struct {
    const char* name;
    const char* shown;
  } names[] = {
      {"a\nb", "a\\nb"},
      {"a\tb\r", "a\\tb\\r"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"a\\b", "a\\b"},
      {"caf\xc3\xa9 ~", "caf\xc3\xa9 ~"},
      {"", ""},
  };
  for (const auto& n : names) EXPECT_EQ(Gnu_Name(n.name), n.shown) << n.shown;
  EXPECT_EQ(Gnu_Name(std::string_view("a\0b", 3)), "a\\x00b");

  const struct {
    const char* name;
    Files files;
    std::vector<std::string> params;
    const char* err;
  } runs[] = {
      {"the source",
       {{"p\nq.tq", "$this_x$\r\n"}},
       {"--strict", "p\nq.tq"},
       "p\\nq.tq:1: warning: '$this_x$' left in the page\n"},
      {"a part and its chain",
       {{"page.tq", "%insert_file% a\tb.txt\r\n"}, {"a\tb.txt", "%insert_file% gone\x1b.txt\r\n"}},
       {"page"},
       "In file included from page.tq:1:\n"
       "a\\tb.txt:1: warning: %insert_file%: file 'gone\\x1b.txt' not found\n"},
      {"a parameter spelling an option, and a line break in it",
       {{"page.tq", "x\r\n"}},
       {"--strict", "page", "-o\npage.tq:9: warning: x"},
       "tq: warning: parameter 1 '-o\\npage.tq:9: warning: x' is one of tq's options: options "
       "go before the source name\n"},
      {"an -I folder, in the folders looked in and in a part's name",
       {{"page.tq", "%insert_file% p.txt\r\n"}, {"/site/i\nc/p.txt", "%insert_file% g.txt\r\n"}},
       {"-I", "i\nc", "page"},
       "In file included from page.tq:1:\n"
       "i\\nc/p.txt:1: warning: %insert_file%: file 'g.txt' not found (looked in i\\nc)\n"},
      {"a missing source", {}, {"p\r.tq"}, "tq: error: file 'p\\r.tq' not found\n"},
  };
  for (const auto& r : runs) {
    std::vector<std::string> params = {"--message-format=gnu"};
    params.insert(params.end(), r.params.begin(), r.params.end());
    EXPECT_EQ(Run_With(r.files, params).err, r.err) << r.name;
  }
  // The classic form writes the names as they are.
  EXPECT_NE(Run_With({{"p\nq.tq", "$this_x$\r\n"}}, {"--strict", "p\nq.tq"}).err.find("<p\nq.tq>"),
            std::string::npos);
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
