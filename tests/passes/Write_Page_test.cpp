/*
 * Checks the page writer: text lines go out with one TAB for each indent level, while lines
 * holding %ident%, %pushident% or %popident% change the level and are not written. Written runs
 * the writer on a fresh Fake_Platform and returns what reached standard output. Tables give fixed
 * pages, a random test compares with a simple model of the rules, and the rest cover huge levels,
 * long lines and lines with breaks of their own. As_Lf derives the LF form from the CR LF text
 * where no line holds a break.
 */
#include "passes/Write_Page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/Fake_Platform.h"
#include "support/Line_Model.h"

namespace tq {
namespace {

using testing::Lines;
using testing::Show;

std::string Written(const Line_List& list, Newline newline) {
  testing::Fake_Platform platform;
  Write_Page(list, platform, newline);
  return platform.out;
}
std::string Written(const Line_List& list) { return Written(list, Newline::kCr_Lf); }

// The CR LF form's text with every CR LF made LF: what --newline=lf writes for lines that
// hold no break of their own.
std::string As_Lf(std::string text) {
  // After the erase p stands on the LF, so a CR left in front of it is not paired again: each
  // break loses one CR.
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p))
    text.erase(p, 1);
  return text;
}

// A sign without a number moves the level by one, while other text that is no number leaves it
// alone. A level below zero writes no TABs but still counts, so -2 and then +3 gives 1.
TEST(Write_Page, Levels_And_Output) {
  struct Case {
    const char* name;
    Lines lines;
    std::string out;
  };
  // A pop keeps the saved level: after pushes at 1 and 3, both pops give 3. In the wrap-around row
  // -2147483648 less 1 is 2147483647, and +2 makes it -2147483647, so x gets no TAB. Then
  // $80000000 is -2147483648, plus 2147483647 is -1, plus 3 is 2, so y gets two.
  const Case cases[] = {
      {"push, +2, pop", {"%pushident%", "%ident% +2", "x", "%popident%", "y"}, "\t\tx\r\ny\r\n"},
      {"pop without push", {"%ident% 3", "%popident%", "x"}, "x\r\n"},
      {"one saved level, no stack",
       {"%ident% 1", "%pushident%", "%ident% 3", "%pushident%", "a", "%popident%", "b",
        "%popident%", "c"},
       "\t\t\ta\r\n\t\t\tb\r\n\t\t\tc\r\n"},
      {"negative level", {"%ident% -2", "x", "%ident% +3", "y"}, "x\r\n\ty\r\n"},
      {"push wins over ident",
       {"%ident% 1", "%pushident% %ident% +5", "x", "%popident%", "y"},
       "\tx\r\n\ty\r\n"},
      {"pop wins over ident", {"%pushident%", "%ident% 4", "%popident% %ident% 2", "x"}, "x\r\n"},
      {"directive inside text", {"text %ident% 2", "x"}, "\t\tx\r\n"},
      {"argument from the whole line", {"<p>%ident% 2</p>", "x"}, "x\r\n"},
      {"capitals",
       {"%IDENT% 1", "%PushIdent%", "%Ident% +1", "a", "%POPIDENT%", "b"},
       "\t\ta\r\n\tb\r\n"},
      {"no argument", {"%ident% 2", "%ident%", "x"}, "\t\tx\r\n"},
      {"sign alone", {"%ident% +", "a", "%ident% +", "%ident% -", "b"}, "\ta\r\n\tb\r\n"},
      {"signed text that is no number",
       {"%ident% +x", "a", "%ident% -y", "%ident% -y", "b"},
       "\ta\r\nb\r\n"},
      {"unsigned text leaves the level", {"%ident% 2", "%ident% abc", "x"}, "\t\tx\r\n"},
      {"hexadecimal levels",
       {"%ident% $3", "a", "%ident% x1", "b", "%ident% +$1", "c"},
       "\t\t\ta\r\n\tb\r\n\t\tc\r\n"},
      {"quoted argument", {"%ident% '2'", "x"}, "\t\tx\r\n"},
      {"level set to zero", {"%ident% 3", "%ident% 0", "x"}, "x\r\n"},
      {"blank lines dropped", {"", "a", " \t ", "\x01", "b", ""}, "a\r\nb\r\n"},
      {"leading blanks kept", {"%ident% 1", "  lead", "trail\t"}, "\t  lead\r\n\ttrail\t\r\n"},
      {"bytes unchanged", {"\xE4\xFF\x7F", "a%b"}, "\xE4\xFF\x7F\r\na%b\r\n"},
      {"no directives", {"one", "two", "three"}, "one\r\ntwo\r\nthree\r\n"},
      {"empty page", {}, ""},
      {"wrap-around modulo 2^32",
       {"%ident% -2147483648", "%ident% -1", "%ident% +2", "x", "%ident% $80000000",
        "%ident% +2147483647", "%ident% +3", "y"},
       "x\r\n\t\ty\r\n"},
      {"maximum plus one", {"%ident% 2147483647", "%ident% +1", "x"}, "x\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Written(testing::List_Of(c.lines))), Show(c.out)) << c.name;
    EXPECT_EQ(Show(Written(testing::List_Of(c.lines), Newline::kLf)), Show(As_Lf(c.out)))
        << c.name << ", LF";
  }
}

// Random pages of a few hundred lines (past the 64-byte blocks the writer looks at at
// once) against the rule line by line: directive lines set the level, blank lines go,
// every other line gets its TABs.
TEST(Write_Page, Random_Pages_Follow_The_Rule) {
  const char* directives[] = {"%ident% +1", "%ident% -1",  "%ident% 2",
                              "%ident% 0",  "%pushident%", "%popident%"};
  const char* texts[] = {
      "", " ", "\t", "x", "  x", "a%b", "%", "\x01", "<p>", "lorem ipsum dolor", "\xE4"};
  // A fixed seed gives the same pages in each run, so a failing round can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 500; ++round) {
    Lines lines;
    std::string expected;
    // One saved level, zero until the first push, is all the model needs, as pushes do not nest.
    int level = 0, saved = 0;
    for (int n = static_cast<int>(rng() % 300); n > 0; --n) {
      if (rng() % 6 == 0) {
        const std::string d = directives[rng() % std::size(directives)];
        lines.push_back(d);
        // The last branch is left with "%ident% 2" and "%ident% 0", so the final digit is the
        // level.
        if (d == "%pushident%")
          saved = level;
        else if (d == "%popident%")
          level = saved;
        else if (d == "%ident% +1")
          ++level;
        else if (d == "%ident% -1")
          --level;
        else
          level = d.back() - '0';
        continue;
      }
      const std::string t = texts[rng() % std::size(texts)];
      lines.push_back(t);
      bool blank = true;
      // The cast matters where char is signed: \xE4 would be negative and pass for a blank. An
      // empty line stays blank, as the loop does not run.
      for (char c : t) blank = blank && static_cast<uint8_t>(c) <= 32;
      // Only the count of TABs is held at zero, not the level: from -2 it takes three "%ident% +1"
      // lines to get one TAB.
      if (!blank)
        expected += std::string(static_cast<size_t>(std::max(level, 0)), '\t') + t + "\r\n";
    }
    ASSERT_EQ(Show(Written(testing::List_Of(lines))), Show(expected)) << "round " << round;
    ASSERT_EQ(Show(Written(testing::List_Of(lines), Newline::kLf)), Show(As_Lf(expected)))
        << "round " << round << ", LF";
  }
}

// A level larger than any single piece of TABs.
TEST(Write_Page, Huge_Level) {
  // The second level, 10001, would show a count rounded to whole pieces.
  Line_List list = testing::List_Of({"%ident% 10000", "x", "%ident% +1", "y"});
  EXPECT_EQ(Written(list), std::string(10000, '\t') + "x\r\n" + std::string(10001, '\t') + "y\r\n");
}

// Lines longer than the output block go out whole and in order.
TEST(Write_Page, Long_Lines) {
  // 3 MiB each; the short lines around them would show a long line that overtook output still
  // waiting in the block.
  const std::string long_line(3 << 20, 'w');
  Line_List list = testing::List_Of({"a", long_line, "%ident% 1", "b", long_line, "c"});
  EXPECT_EQ(Written(list), "a\r\n" + long_line + "\r\n\tb\r\n\t" + long_line + "\r\n\tc\r\n");
  EXPECT_EQ(Written(list, Newline::kLf), "a\n" + long_line + "\n\tb\n\t" + long_line + "\n\tc\n");
}

// A line stored with a break of its own is written as one line.
TEST(Write_Page, Stored_Breaks_Written_As_One_Line) {
  struct Case {
    const char* name;
    Lines lines;
    std::string out;
  };
  // In the last row the directive after the LF takes effect, and the whole stored line, x
  // included, is dropped.
  const Case cases[] = {
      {"LF inside", {"%ident% 1", "a\nb"}, "\ta\nb\r\n"},
      {"CR inside at level 0", {"a\rb", "c"}, "a\rb\r\nc\r\n"},
      {"directive after a stored LF", {"x\n%ident% 2", "y"}, "\t\ty\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(Written(testing::List_Of(c.lines))), Show(c.out)) << c.name;
}

// Under --newline=lf a CR LF a line holds of its own ends a line too; a lone CR or LF stays.
TEST(Write_Page, Stored_Breaks_Under_Lf) {
  struct Case {
    const char* name;
    Lines lines;
    std::string out;
  };
  // In the last row the CR belongs to the line and only an LF is added, so the bytes come out as
  // CR LF.
  const Case cases[] = {
      {"CR LF inside", {"%ident% 1", "a\r\nb"}, "\ta\nb\n"},
      {"lone CR and LF kept", {"a\rb", "c\nd"}, "a\rb\nc\nd\n"},
      {"CR before the end", {"a\r", "b"}, "a\r\nb\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(Written(testing::List_Of(c.lines), Newline::kLf)), Show(c.out)) << c.name;
}

}  // namespace
}  // namespace tq
