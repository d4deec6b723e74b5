#include "Driver.h"

#include <gtest/gtest.h>

#include "pipeline/Command_Options.h"
#include "support/Fake_Platform.h"

namespace tq {
namespace {

// The last two rows watch the carry and the range. 999995 ms is 999.995 s, and rounding the half
// up carries through to 1000.00. 4294967295 is the largest uint32_t: adding 5 to round in 32 bits
// would wrap to 4 and give 0.00.
TEST(Seconds_Text, TwoDecimalsHalvesUp) {
  struct Case {
    uint32_t ms;
    char separator;
    const char* text;
  } cases[] = {
      {0, '.', "0.00"},         {4, '.', "0.00"},
      {5, '.', "0.01"},         {1234, '.', "1.23"},
      {1005, '.', "1.01"},      {1234, ',', "1,23"},
      {999995, '.', "1000.00"}, {4294967295u, '.', "4294967.30"},
  };
  for (const auto& c : cases) EXPECT_EQ(Seconds_Text(c.ms, c.separator), c.text) << c.ms;
}

// 1234 ticks after 4294967000 a 32-bit counter stands at 938. The unsigned difference 938 -
// 4294967000 is 1234 again, hence 1,23 seconds; a signed or wider subtraction would break this.
TEST(Run_Tq, ClosingLineUsesTheTicksAndTheLocale) {
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents = "x\r\n";
  fake.ticks = 4294967000u;  // the counter wraps during the run
  fake.tick_step = 1234;
  fake.locale.decimal_separator = ',';
  EXPECT_EQ(Run_Tq(fake, {"page"}), 0);
  EXPECT_EQ(fake.out, "x\r\n");
  EXPECT_EQ(fake.err, "Success: <page.tq> compiled fine (1,23 sec.), thank you.\r\n");
}

// With no output file named, the report takes the page's place on standard output and standard
// error stays empty. OutputFileUntouchedAfterAFailure holds the opposite case.
TEST(Run_Tq, FailureReportGoesToStandardOutput) {
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents = "%insert_file% locked.txt\r\n";
  fake.files["locked.txt"].readable = false;
  EXPECT_EQ(Run_Tq(fake, {"page"}), 1);
  EXPECT_EQ(fake.err, "");
  EXPECT_EQ(fake.out.substr(0, 9), "Failure: ");
  EXPECT_EQ(fake.out.substr(fake.out.size() - 3), ".\r\n");
}

// With a small page cap, pages that double themselves end at once, as with 1 GiB in the program.
TEST(Run_Tq, SmallPageCapEndsDoublingPages) {
  Run_Options options;
  options.max_page_bytes = 1 << 20;
  // Each definition doubles the page: thirty of them would need 1 GiB many times over.
  std::string defs;
  // The first line is $d0$=$d1$$d1$, so k steps turn $d0$ into 2^k copies of $dk$. Spelled out to
  // the end that is 2^30 copies of the five bytes $d30$, or 5 GiB. The 1 MiB cap is passed after
  // 18 steps: 2^18 * 5 = 1310720 bytes.
  for (int i = 0; i < 30; ++i)
    defs += "$d" + std::to_string(i) + "$=$d" + std::to_string(i + 1) + "$$d" +
            std::to_string(i + 1) + "$\r\n";
  // The function named in the report tells which path refused the page, so a case fails if its
  // parameters no longer lead down the path it is meant for.
  const struct {
    const char* name;
    std::vector<std::string> params;
    const char* report;
  } cases[] = {
      {"one scan", {"page"}, "Failure: page too large in Apply_Replace_Steps\r\n"},
      // A parameter with a line break sends the steps down the one-by-one path.
      {"step by step", {"page", "a\nb"}, "Failure: page too large in Replace_In_List\r\n"},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.files["defs.txt"].contents = defs;
    fake.files["page.tq"].contents = "%include_usr% defs.txt\r\n$this_param_1$ $d0$\r\n";
    EXPECT_EQ(Run_Tq(fake, c.params, options), 1) << c.name;
    // Compares the first line only. If there is no line break, find gives npos, npos + 1 wraps to
    // 0, and the empty string fails the comparison.
    EXPECT_EQ(fake.out.substr(0, fake.out.find('\n') + 1), c.report) << c.name;
    EXPECT_EQ(fake.err, "") << c.name;
  }
  // A part that inserts itself twice doubles the page at every walk.
  testing::Fake_Platform fake;
  fake.files["d.txt"].contents = "0123456789\r\n%insert_file% d.txt\r\n%insert_file% d.txt\r\n";
  fake.files["page.tq"].contents = "%insert_file% d.txt\r\n";
  // Unlike the doubling definitions, runaway insertion is no failure: the insertion is refused
  // with a warning and the page is still written, with exit code 0.
  EXPECT_EQ(Run_Tq(fake, {"page"}, options), 0);
  // The lower bound proves that the page really grew towards the cap. Without it, a run that gave
  // up after a few insertions would pass too.
  EXPECT_GT(fake.out.size(), options.max_page_bytes / 4);
  EXPECT_LE(fake.out.size(), options.max_page_bytes);
  EXPECT_EQ(fake.err,
            ">>> (%insert_file%) Warning: include file <d.txt> nested too deeply, not inserted!\r\n"
            ">>> Caution: <page.tq> has warnings and/ or errors.\r\n");
}

TEST(Run_Tq, CommandLineErrorsShowTheUsageText) {
  const struct {
    std::vector<std::string> params;
    const char* message;
  } cases[] = {
      {{"-page"}, "tq: unknown option -page"},
      {{"--output"}, "tq: --output needs a file name"},
      {{"--fatal-warnings"}, "tq: no source file named"},
      {{"--"}, "tq: no source file named"},
      {{"--depfile", "d", "page"}, "tq: --depfile needs --target or --output"},
      {{"-o", "-", "--depfile", "d", "page"}, "tq: --depfile with --output - needs --target"},
      {{"--charset=ascii", "page"}, "tq: unknown charset ascii"},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.files["page.tq"].contents = "x\r\n";
    EXPECT_EQ(Run_Tq(fake, c.params), 2) << c.message;
    EXPECT_EQ(fake.err, std::string(c.message) + "\r\nTry 'tq --help' for more information.\r\n");
    EXPECT_EQ(fake.out, "");
  }
}

// The page's encoding: from --charset, else from a leading byte order mark, else from a
// declaration in the page after the insertions. The BOM is set aside and written first.
TEST(Run_Tq, PageEncoding) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string meta = "<meta charset=\"utf-8\">\r\n";
  const struct {
    const char* name;
    std::vector<std::string> params;
    std::string page, included, out;
  } cases[] = {
      {"no sign: Windows-1252", {"page"}, "\xC3\xA4\xE4\r\n", "", "\xC3\xA4&auml;\r\n"},
      {"--charset utf-8", {"--charset=utf-8", "page"}, "\xC3\xA4\xE4\r\n", "", "&auml;&auml;\r\n"},
      {"byte order mark", {"page"}, bom + "\xC3\xA4\xE4\r\n", "", bom + "&auml;&auml;\r\n"},
      {"BOM before a comment line", {"page"}, bom + "// c\r\nx\r\n", "", bom + "x\r\n"},
      {"BOM with --charset utf-8",
       {"--charset", "UTF-8", "page"},
       bom + "x\r\n",
       "",
       bom + "x\r\n"},
      {"BOM under windows-1252",
       {"--charset=windows-1252", "page"},
       bom + "x\r\n",
       "",
       bom + "x\r\n"},
      {"declared", {"page"}, meta + "\xC3\xA4\xE4\r\n", "", meta + "&auml;&auml;\r\n"},
      {"declared, --charset windows-1252",
       {"--charset=windows-1252", "page"},
       meta + "\xC3\xA4\xE4\r\n",
       "",
       meta + "\xC3\xA4&auml;\r\n"},
      {"declared in an inserted file",
       {"page"},
       "%insert_file% head.txt\r\n\xC3\xA4\r\n",
       meta,
       "<!-- tq: start of include file \"head.txt\" -->\r\n" + meta +
           "<!-- tq: end of include file \"head.txt\" -->\r\n&auml;\r\n"},
      {"declared in a parameter only",
       {"page", "charset=utf-8"},
       "$this_param_1$ \xC3\xA4\xE4\r\n",
       "",
       "charset=utf-8 \xC3\xA4&auml;\r\n"},
      // --charset=auto: the mark or the declaration, else the bytes of the page and its parts.
      {"auto: valid UTF-8",
       {"--charset=auto", "page"},
       "\xC3\xA4 \xE4\xB8\xAD\r\n",
       "",
       "&auml; \xE4\xB8\xAD\r\n"},
      {"auto: not UTF-8", {"--charset=AUTO", "page"}, "\xC3\xA4\xE4\r\n", "", "\xC3\xA4&auml;\r\n"},
      {"auto: a part's bytes count",
       {"--charset=auto", "page"},
       "%insert_file% head.txt\r\n",
       "\xE4\xB8\xAD\r\n",
       "<!-- tq: start of include file \"head.txt\" -->\r\n\xE4\xB8\xAD\r\n"
       "<!-- tq: end of include file \"head.txt\" -->\r\n"},
      {"auto: a parameter's bytes do not",
       {"--charset=auto", "page", "\xE4\xB8\xAD"},
       "$this_param_1$\r\n",
       "",
       "&auml;\xB8\xAD\r\n"},
      {"auto: the declaration first",
       {"--charset=auto", "page"},
       meta + "\xE4\r\n",
       "",
       meta + "&auml;\r\n"},
      {"auto: a declaration of another charset",
       {"--charset=auto", "page"},
       "<meta charset=\"iso-8859-1\">\xC3\xA4\r\n",
       "",
       "<meta charset=\"iso-8859-1\">\xC3\xA4\r\n"},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.files["page.tq"].contents = c.page;
    if (!c.included.empty()) fake.files["head.txt"].contents = c.included;
    EXPECT_EQ(Run_Tq(fake, c.params), 0) << c.name;
    EXPECT_EQ(fake.out, c.out) << c.name;
  }
}

TEST(Run_Tq, HelpAndVersionAmongOtherOptions) {
  testing::Fake_Platform fake;
  EXPECT_EQ(Run_Tq(fake, {"-o", "x.html", "--help", "page"}), 0);
  EXPECT_EQ(fake.out, Help_Text("tq"));
  fake.out.clear();
  EXPECT_EQ(Run_Tq(fake, {"--version", "--depfile=d"}), 0);
  EXPECT_EQ(fake.out, "tq (-T-ext -Q-uilter) v1.91\r\n");
  EXPECT_EQ(fake.err, "");
  EXPECT_TRUE(fake.files.empty());
}

TEST(Run_Tq, QuietDefinitionsAndStandardInput) {
  testing::Fake_Platform fake;
  fake.in = "%include_usr% d.txt\r\n$who$ $WHAT$ $this_filename$ $this_param_1$\r\n";
  fake.files["d.txt"].contents = "$who$=file\r\n$what$=file\r\n";
  // The command line's definitions come first, in their order, so they win.
  EXPECT_EQ(
      Run_Tq(fake, {"-q", "-D", "$who$=one", "-D$who$=two", "--define=$what$=three", "-", "p1"}),
      0);
  EXPECT_EQ(fake.out, "one three - p1\r\n");
  EXPECT_EQ(fake.err, "");
  // --quiet leaves out the success line only.
  fake.out.clear();
  fake.in = "%insert_file% gone.txt\r\n";
  EXPECT_EQ(Run_Tq(fake, {"--quiet", "-"}), 0);
  EXPECT_EQ(fake.err,
            ">>> (%insert_file%) Warning: include file <gone.txt> not found!\r\n"
            ">>> Caution: <-> has warnings and/ or errors.\r\n");
}

// After the double dash, words with a leading dash are no longer options: -page is the source and
// --x its first parameter.
TEST(Run_Tq, SourceNamedAfterDoubleDash) {
  testing::Fake_Platform fake;
  fake.files["-page.tq"].contents = "$this_param_1$\r\n";
  EXPECT_EQ(Run_Tq(fake, {"--", "-page", "--x"}), 0);
  EXPECT_EQ(fake.out, "--x\r\n");
}

// The parameters fill their names in the order of N, ignoring case, each on the page the ones
// before left: a value may spell a later name, never an earlier one again.
TEST(Run_Tq, ParametersInTheOrderOfTheirNumbers) {
  testing::Fake_Platform fake;
  fake.files["page.tq"].contents =
      "$this_param_1$2$ $THIS_PARAM_10$ $this_param_3$ $this_param_11$\r\n";
  EXPECT_EQ(Run_Tq(fake, {"page", "$this_param_", "two", "$this_param_2$", "4", "5", "6", "7", "8",
                          "9", "ten"}),
            0);
  EXPECT_EQ(fake.out, "two ten $this_param_2$ $this_param_11$\r\n");
}

// The output name is resolved against current_dir, so the fake holds it under its full path, while
// the source is looked up as it was named.
TEST(Run_Tq, OutputFileTakesThePage) {
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.files["page.tq"].contents = "x\r\n";
  fake.files["/site/o.html"].contents = "old";
  EXPECT_EQ(Run_Tq(fake, {"--output", "o.html", "page"}), 0);
  EXPECT_EQ(fake.files["/site/o.html"].contents, "x\r\n");
  EXPECT_EQ(fake.out, "");
  EXPECT_EQ(fake.err, "Success: <page.tq> compiled fine (0.00 sec.), thank you.\r\n");
  EXPECT_EQ(fake.temporary_files, 0);
}

// After a failure the output file keeps its old bytes, no temporary file is left and the
// report is on standard error.
TEST(Run_Tq, OutputFileUntouchedAfterAFailure) {
  const struct {
    const char* name;
    const char* page;
    bool writes_fail;
    bool commits_fail;
    const char* report;
  } cases[] = {
      {"unreadable part", "%insert_file% locked.txt\r\n", false, false,
       "Failure: file open error in Load_From_File\r\n"},
      {"write error", "x\r\n", true, false, "Failure: file write error in Write_Page\r\n"},
      {"rename error", "x\r\n", false, true, "Failure: file write error in Write_Page\r\n"},
  };
  // The three cases fail at different stages: while the page is built, while its bytes are
  // written, and when the finished temporary file should replace the old one.
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.current_dir = "/site";
    fake.files["page.tq"].contents = c.page;
    fake.files["locked.txt"].readable = false;
    fake.files["/site/o.html"].contents = "old";
    fake.output_writes_fail = c.writes_fail;
    fake.output_commits_fail = c.commits_fail;
    EXPECT_EQ(Run_Tq(fake, {"-o", "o.html", "page"}), 1) << c.name;
    EXPECT_EQ(fake.files["/site/o.html"].contents, "old") << c.name;
    EXPECT_EQ(fake.temporary_files, 0) << c.name;
    EXPECT_EQ(fake.out, "") << c.name;
    EXPECT_EQ(fake.err.substr(0, fake.err.find('\n') + 1), c.report) << c.name;
    EXPECT_EQ(fake.err.substr(fake.err.size() - 3), ".\r\n") << c.name;
  }
}

TEST(Run_Tq, FatalWarnings) {
  const char kCaution[] = ">>> Caution: <page.tq> has warnings and/ or errors.\r\n";
  const char kWarning[] = ">>> (%insert_file%) Warning: include file <gone.txt> not found!\r\n";
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.files["page.tq"].contents = "%insert_file% gone.txt\r\n";
  EXPECT_EQ(Run_Tq(fake, {"--fatal-warnings", "-o", "o.html", "page"}), 1);
  EXPECT_EQ(fake.files.count("/site/o.html"), 0u);
  EXPECT_EQ(fake.temporary_files, 0);
  EXPECT_EQ(fake.err, std::string(kWarning) + kCaution);
  // Without an output file nothing of the page goes to standard output either.
  fake.err.clear();
  EXPECT_EQ(Run_Tq(fake, {"--fatal-warnings", "page"}), 1);
  EXPECT_EQ(fake.out, "");
  EXPECT_EQ(fake.err, std::string(kWarning) + kCaution);
  // Without the option a warning leaves the exit code 0. (The run moved into "/site/".)
  fake.current_dir = "/site";
  EXPECT_EQ(Run_Tq(fake, {"-o", "o.html", "page"}), 0);
  EXPECT_EQ(fake.files.count("/site/o.html"), 1u);
}

// The options that add messages keep the origins of the lines, and a parameter holding a line
// break splits the page: the names still compare by the page's charset, so the page is the same.
TEST(Run_Tq, MessageOptionsKeepThePageBytes) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--strict"}, {"--message-format=gnu"}, {"--quiet"}}) {
    testing::Fake_Platform fake;
    fake.files["page.tq"].contents = "%include_usr% d.txt\r\n[$\xC3\xB6$] $this_param_1$\r\n";
    fake.files["d.txt"].contents = "$\xC3\x96$=big\r\n";
    std::vector<std::string> args = options;
    for (const char* arg : {"-q", "--charset=utf-8", "page", "x\ny"}) args.push_back(arg);
    EXPECT_EQ(Run_Tq(fake, args), 0);
    EXPECT_EQ(fake.out, "[big] x\r\ny\r\n") << ::testing::PrintToString(options);
  }
}

TEST(Run_Tq, MissingSourceFailsWhenAnOptionIsGiven) {
  const char kFatal[] = "\r\nFatal: file 'page.tq' not found!\r\n";
  // Every option counts, "--" too: an option says the run is part of a build.
  for (const std::vector<std::string>& params : {std::vector<std::string>{"-o", "o.html", "page"},
                                                 {"--fatal-warnings", "page"},
                                                 {"--depfile", "d", "--target", "t", "page"},
                                                 {"--target", "t", "page"},
                                                 {"--charset", "utf-8", "page"},
                                                 {"--", "page"}}) {
    testing::Fake_Platform fake;
    EXPECT_EQ(Run_Tq(fake, params), 1) << params[0];
    EXPECT_EQ(fake.err, kFatal);
    EXPECT_TRUE(fake.files.empty());
  }
  testing::Fake_Platform fake;
  EXPECT_EQ(Run_Tq(fake, {"page"}), 0);
  EXPECT_EQ(fake.err, kFatal);
}

TEST(Run_Tq, SourceDateEpoch) {
  // The second date lies 143942 seconds (39:59:02) after the first. In the row for 2^64 - 1 that
  // sum no longer fits 64 bits, yet the later date is expected. Leading zeros are accepted, and a
  // variable set to nothing is an error, not the same as unset.
  const struct {
    const char* value;
    int exit_code;
    const char* out;
  } cases[] = {
      {"0", 0, "Thu, 01 Jan 1970 00:00:00 GMT|Fri, 02 Jan 1970 15:59:02 GMT\r\n"},
      {"1110201931", 0, "Mon, 07 Mar 2005 13:25:31 GMT|Wed, 09 Mar 2005 05:24:33 GMT\r\n"},
      {"007", 0, "Thu, 01 Jan 1970 00:00:07 GMT|Fri, 02 Jan 1970 15:59:09 GMT\r\n"},
      {"18446744073709551615", 0,
       "Thu, 09 Nov 584554051223 07:00:15 GMT|Fri, 10 Nov 584554051223 22:59:17 GMT\r\n"},
      {"18446744073709551616", 2, ""},
      {"", 2, ""},
      {"-1", 2, ""},
      {"+1", 2, ""},
      {" 1", 2, ""},
      {"1.5", 2, ""},
      {"1e9", 2, ""},
  };
  for (const auto& c : cases) {
    testing::Fake_Platform fake;
    fake.environment["SOURCE_DATE_EPOCH"] = c.value;
    fake.now = {2020, 6, 1, 12, 0, 0, 0};  // the clock is not asked
    fake.files["page.tq"].contents = "$this_datetime$|$this_exp_datetime$\r\n";
    EXPECT_EQ(Run_Tq(fake, {"page"}), c.exit_code) << c.value;
    EXPECT_EQ(fake.out, c.out) << c.value;
    if (c.exit_code == 2) {
      EXPECT_EQ(fake.err, "tq: SOURCE_DATE_EPOCH is not a whole number of seconds\r\n");
    }
  }
}

TEST(Run_Tq, DepfileNamesEveryFileReadOrLookedFor) {
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.files["page.tq"].contents =
      "%include_usr% defs.txt\r\n%include_usr% nodefs.txt\r\n%insert_file% a b.txt\r\n"
      "%get_file_filesize(f.bin)% %get_file_filesize(none.bin)% %get_file_filesize(dir)%\r\n";
  fake.files["defs.txt"].contents = "$x$=1\r\n";
  fake.files["a b.txt"].contents = "%insert_file% sub/c.txt\r\n%insert_file% missing.txt\r\n";
  fake.files["sub/c.txt"].contents = "c\r\n";
  fake.files["f.bin"].contents = "1234";
  fake.files["dir"].is_directory = true;
  EXPECT_EQ(Run_Tq(fake, {"-o", "out/o.html", "--depfile", "out/o.d", "page"}), 0);
  EXPECT_EQ(fake.files["/site/out/o.d"].contents,
            "out/o.html: \\\r\n page.tq \\\r\n a\\ b.txt \\\r\n defs.txt \\\r\n dir \\\r\n"
            " f.bin \\\r\n missing.txt \\\r\n nodefs.txt \\\r\n none.bin \\\r\n sub/c.txt\r\n"
            "page.tq:\r\na\\ b.txt:\r\ndefs.txt:\r\ndir:\r\nf.bin:\r\nmissing.txt:\r\n"
            "nodefs.txt:\r\nnone.bin:\r\nsub/c.txt:\r\n");
  // The target may be named apart from the output, which may be standard output. (The run
  // moved into "/site/".)
  fake.current_dir = "/site";
  EXPECT_EQ(Run_Tq(fake, {"--depfile=o.d", "--target=x.html", "page"}), 0);
  EXPECT_EQ(fake.files["/site/o.d"].contents.substr(0, 11), "x.html: \\\r\n");
  EXPECT_NE(fake.out, "");
}

// The page and the depfile take the place of their files only when both are complete: a
// failure writing either leaves both old files as they were, and no temporary file.
TEST(Run_Tq, PageAndDepfileReplacedOnlyTogether) {
  for (const char* failing : {"/site/o.html", "/site/o.d"}) {
    testing::Fake_Platform fake;
    fake.current_dir = "/site";
    fake.files["page.tq"].contents = "x\r\n";
    fake.files["/site/o.html"].contents = "old";
    fake.files["/site/o.d"].contents = "old";
    fake.output_writes_fail_for = failing;
    EXPECT_EQ(Run_Tq(fake, {"-o", "o.html", "--depfile", "o.d", "page"}), 1) << failing;
    EXPECT_EQ(fake.files["/site/o.html"].contents, "old") << failing;
    EXPECT_EQ(fake.files["/site/o.d"].contents, "old") << failing;
    EXPECT_EQ(fake.temporary_files, 0) << failing;
    EXPECT_TRUE(fake.err.starts_with("Failure: file write error in Write_")) << fake.err;
  }
}

TEST(Run_Tq, NameTheDepfileCannotHoldFailsTheRun) {
  // A missing part whose name make would read as a variable: neither page nor depfile.
  testing::Fake_Platform fake;
  fake.current_dir = "/site";
  fake.files["page.tq"].contents = "%insert_file% a=b.txt\r\n";
  EXPECT_EQ(Run_Tq(fake, {"-o", "o.html", "--depfile", "o.d", "page"}), 1);
  EXPECT_EQ(fake.files.count("/site/o.html") + fake.files.count("/site/o.d"), 0u);
  EXPECT_EQ(fake.temporary_files, 0);
  EXPECT_NE(fake.err.find("Failure: depfile name error in Write_Depfile\r\nThe depfile cannot "
                          "name \"a=b.txt\": make would read its \"=\" (byte 0x3D) as setting a "
                          "variable.\r\n"),
            std::string::npos)
      << fake.err;
  // The target is held to the same rules.
  testing::Fake_Platform plain;
  plain.files["page.tq"].contents = "text\r\n";
  EXPECT_EQ(Run_Tq(plain, {"--depfile=o.d", "--target=a=b", "page"}), 1);
  EXPECT_EQ(plain.files.count("/srv/site/o.d"), 0u);
  EXPECT_NE(plain.out.find("cannot name the target \"a=b\""), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace tq
