/*
 * Checks how calls such as %get_file_version(v.exe)% in a page are replaced by facts about files,
 * version strings or an encoded form of the argument. The tests run on a fake platform, which they
 * fill with files, version blocks and locale settings as needed. They enter at three depths: one
 * function evaluated for one argument, one table row swept over one line, and the whole table
 * swept over a page held as a list of lines.
 */
#include "passes/File_Functions.h"

#include <gtest/gtest.h>

#include "support/Fake_Platform.h"
#include "text/replace/Replace_Engine.h"

namespace tq {
namespace {

// A fake version block per file whose first translation is 0409/04B0.
void Add_Version(testing::Fake_Platform& fake, const std::string& file, const std::string& key,
                 const std::string& value) {
  fake.files[file].contents = "MZ";
  fake.version_blocks[file] = "block of " + file;
  // The keys join the block's text, a bar and the query path, so they must match the paths the
  // tested code builds. The translation is two 16-bit words, low byte first: 09 04 B0 04 reads as
  // 0409 and 04B0, hence 040904B0 in the string's path.
  fake.version_values["block of " + file + "|\\VarFileInfo\\Translation"] =
      std::string("\x09\x04\xB0\x04", 4);
  fake.version_values["block of " + file + "|\\StringFileInfo\\040904B0\\" + key] = value;
}

// The row of kind.
const File_Function& Row_Of(Function_Kind kind) {
  for (const File_Function& f : kFile_Functions)
    if (f.kind == kind) return f;
  // ADD_FAILURE does not leave the function, so some row must still be returned to keep the
  // reference valid.
  ADD_FAILURE() << "no row of kind " << static_cast<int>(kind);
  return kFile_Functions[0];
}

std::string Eval(testing::Fake_Platform& fake, const std::string& argument, Function_Kind kind) {
  return Eval_File_Function(fake, argument, Row_Of(kind), kCharset_Windows_1252);
}

std::string Expand(testing::Fake_Platform& fake, const std::string& page, const Charset& charset) {
  Line_List lines;
  lines.Set_From_Text(page);
  Expand_File_Functions(fake, lines, charset);
  return lines.Get_Joined_Text();
}

TEST(Expand_File_Functions, LaterKindsSeeEarlierResults) {
  testing::Fake_Platform fake;
  // The table is swept kind by kind. The version call yields text holding a URL call, whose kind
  // comes later, so it is expanded too. The release string brings in a version call after that
  // kind has had its turn, so it stays as text, while the later size call gives 2, the length of
  // "MZ".
  Add_Version(fake, "v.exe", "X_Version_Info", "1.0 %make_url_canonical(a b)%");
  Add_Version(fake, "r.exe", "X_Release_Info",
              "%get_file_version(v.exe)% %get_file_filesize(r.exe)%");
  EXPECT_EQ(Expand(fake, "[%get_file_version(v.exe)%] [%get_file_release(r.exe)%]\r\n",
                   kCharset_Windows_1252),
            "[1.0 a%20b] [%get_file_version(v.exe)% 2]\r\n");
}

TEST(Expand_File_Functions, VersionStringWithTheFirstTranslationOnly) {
  testing::Fake_Platform fake;
  // Length 15 carries the NUL and the tail into the value; only the ten characters before the NUL
  // may reach the page.
  Add_Version(fake, "v.exe", "X_DateTime_Info", std::string("2026-12-22\0tail", 15));
  // Two translations, 0409/04B0 and 0C07/04E4, while the string exists only under the first.
  fake.version_values["block of v.exe|\\VarFileInfo\\Translation"] =
      std::string("\x09\x04\xB0\x04\x07\x0C\xE4\x04", 8);
  fake.files["short.exe"].contents = "MZ";
  fake.version_blocks["short.exe"] = "short";
  // Three bytes are less than one four-byte translation, so the call gives empty text, as it does
  // for the missing file.
  fake.version_values["short|\\VarFileInfo\\Translation"] = std::string("\x09\x04\xB0", 3);
  EXPECT_EQ(Expand(fake,
                   "%get_file_datetime(v.exe)%|%get_file_datetime(short.exe)%|%get_file_datetime("
                   "none)%\r\n",
                   kCharset_Windows_1252),
            "2026-12-22||\r\n");
}

// The string is asked for as UTF-8 in a UTF-8 page and as Windows-1252 bytes in any other.
TEST(Expand_File_Functions, VersionStringInThePagesForm) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8 page" : "Windows-1252 page");
    testing::Fake_Platform fake;
    Add_Version(fake, "v.exe", "X_Version_Info", "1.0");
    EXPECT_EQ(
        Expand(fake, "%get_file_version(v.exe)%\r\n", utf8 ? kCharset_Utf8 : kCharset_Windows_1252),
        "1.0\r\n");
    const Text_Form string_form = utf8 ? Text_Form::kUtf8 : Text_Form::kWindows_1252;
    // The second query is the one for the string. The count is asserted because the next line
    // indexes that entry.
    ASSERT_EQ(fake.version_forms.size(), 2u);
    EXPECT_EQ(fake.version_forms[1], string_form);
  }
}

TEST(Expand_File_Functions, ResultsHoldingTheirOwnCallAreBounded) {
  testing::Fake_Platform fake;
  Add_Version(fake, "loop.exe", "X_Version_Info", "x%get_file_version(loop.exe)%");
  std::string out = Expand(fake, "%get_file_version(loop.exe)%\r\n", kCharset_Windows_1252);
  // Every expansion leaves one x and the same call again. After 10001 of them the sweep gives up
  // on the line and the last call stays as text, so the page ends instead of looping.
  EXPECT_EQ(out.size(), 10001 + std::string("%get_file_version(loop.exe)%\r\n").size());
  EXPECT_EQ(out.substr(0, 10001), std::string(10001, 'x'));
}

TEST(Expand_File_Functions, LineBreaksInResultsWaitForTheNextRebuild) {
  testing::Fake_Platform fake;
  Add_Version(fake, "v.exe", "X_Version_Info", "a\rb");
  Line_List lines;
  lines.Set_From_Text("%get_file_version(v.exe)%$p$\r\nnext\r\n");
  Expand_File_Functions(fake, lines, kCharset_Windows_1252);
  EXPECT_EQ(lines.Line_Count(), 2u);
  EXPECT_EQ(lines.Get_Line(0), "a\rb$p$");
  Replace_Step_List steps(kCharset_Windows_1252);
  // This replacement makes the list rebuild its lines, and then the CR from the result and the LF
  // from the step both become line ends.
  steps.Add("$p$", "\nc", true);
  Apply_Steps(lines, steps, kMax_Page_Bytes, {});
  EXPECT_EQ(lines.Get_Joined_Text(), "a\r\nb\r\nc\r\nnext\r\n");
}

struct Line_Case {
  const char* name;
  const char* line;
  const char* result;
};

TEST(Expand_In_Line, CallShapes) {
  testing::Fake_Platform fake;
  // An empty or unclosed call ends the scan of the line, so even a valid call after an empty one
  // stays. One matching pair of quotes is removed, but a mismatched pair is encoded as %22 and
  // %27. A partial name directly before a call does not hide that call's own percent sign.
  const Line_Case cases[] = {
      {"two calls", "%make_url_canonical(a b)% and %MAKE_URL_CANONICAL(c/d)%", "a%20b and c/d"},
      {"first closing ends the call", "%make_url_canonical(a)%b)%", "ab)%"},
      {"empty argument is no call", "%make_url_canonical()% %make_url_canonical(x)%",
       "%make_url_canonical()% %make_url_canonical(x)%"},
      {"incomplete call leaves the rest", "%make_url_canonical(x)% %make_url_canonical(y",
       "x %make_url_canonical(y"},
      {"quotes removed", "%make_url_canonical(\"q r\")%|%make_url_canonical('s')%", "q%20r|s"},
      {"mismatched quotes kept", "%make_url_canonical(\"q')%", "%22q%27"},
      {"lone quote becomes empty", "[%make_url_canonical(')%]", "[]"},
      {"argument not trimmed", "%make_url_canonical( x )%", "%20x%20"},
      {"name formed with the text before", "%make_url_%make_url_canonical(x)%", "%make_url_x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        Expand_In_Line(fake, c.line, Row_Of(Function_Kind::kUrl_Canonical), kCharset_Windows_1252),
        c.result)
        << c.name;
}

TEST(Eval_File_Function, FactsOfFiles) {
  testing::Fake_Platform fake;
  fake.files["s.bin"].contents = std::string(1234567, 'x');
  fake.files["s.bin"].write_time = Local_Time{2005, 3, 7, 14, 25, 30, 0};
  fake.files["dir"].is_directory = true;
  // The size and the time follow these separators, but the date keeps its slashes. Seconds are
  // dropped from the time.
  fake.locale.thousands_separator = '.';
  fake.locale.time_separator = '.';
  EXPECT_EQ(Eval(fake, "s.bin", Function_Kind::kFile_Size), "1.234.567");
  EXPECT_EQ(Eval(fake, "s.bin", Function_Kind::kFile_Date), "3/7/05");
  EXPECT_EQ(Eval(fake, "s.bin", Function_Kind::kFile_Time), "14.25");
  EXPECT_EQ(Eval(fake, "dir", Function_Kind::kFile_Size), "");
  EXPECT_EQ(Eval(fake, "none", Function_Kind::kFile_Time), "");
  EXPECT_EQ(Eval(fake, "none", Function_Kind::kUrl_Canonical), "none");
}

// The existence test and the facts of the entry come from one search: a wildcard name has
// its folder listed once per call.
TEST(Eval_File_Function, OneSearchPerCall) {
  testing::Fake_Platform fake;
  Add_Version(fake, "v.exe", "X_Version_Info", "1.0");
  for (const File_Function& f : kFile_Functions) {
    for (const char* name : {"v.exe", "none"}) {
      // The counter adds up across calls, so it starts again for each one.
      fake.searches = 0;
      Eval_File_Function(fake, name, f, kCharset_Windows_1252);
      EXPECT_EQ(fake.searches, f.needs == Function_Needs::kExisting_File ? 1 : 0)
          << f.name << ", " << name;
    }
  }
  EXPECT_EQ(Eval(fake, "v.exe", Function_Kind::kVersion), "1.0");
}

// Adding a function is adding a row: every kind has exactly one row with a routine, and every
// name is found by the line prefilter, in any letter case, and evaluated through the sweep.
TEST(File_Function_Table, EveryKindHasItsRowAndEveryRowPassesThePrefilter) {
  for (size_t k = 0; k < static_cast<size_t>(Function_Kind::kCount); ++k) {
    const auto kind = static_cast<Function_Kind>(k);
    int rows = 0;
    for (const File_Function& f : kFile_Functions) rows += f.kind == kind;
    EXPECT_EQ(rows, 1) << "kind " << k;
    EXPECT_NE(Row_Of(kind).routine, nullptr) << "kind " << k;
  }
  testing::Fake_Platform fake;
  Add_Version(fake, "v.exe", "X_Version_Info", "1.0");
  for (const File_Function& f : kFile_Functions) {
    SCOPED_TRACE(std::string(f.name));
    ASSERT_TRUE(f.name.starts_with('%') && f.name.ends_with('('));
    for (char c : f.name) EXPECT_FALSE(c >= 'A' && c <= 'Z');
    std::string upper(f.name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const std::string text = "x " + upper + "v.exe)%";
    EXPECT_TRUE(Function_Name_At(text, 2));
    // The argument and closing "v.exe)%" take 7 characters, so cutting 8 also removes the opening
    // parenthesis, and a name without it must not match.
    EXPECT_FALSE(Function_Name_At(text.substr(0, text.size() - 8), 2));
    EXPECT_EQ(Expand(fake, text + "\r\n", kCharset_Windows_1252),
              "x " + Eval_File_Function(fake, "v.exe", f, kCharset_Windows_1252) + "\r\n");
  }
}

}  // namespace
}  // namespace tq
