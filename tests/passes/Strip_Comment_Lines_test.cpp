/*
 * Checks which lines are dropped as comments and which stay because they stand in a script block.
 * A fixed table covers the rules one by one, and random lists are compared with a plain walk that
 * keeps its own depth count. The pass edits a Line_List in place, so the tests read the result
 * back from the same list.
 */
#include "passes/Strip_Comment_Lines.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "support/Line_Model.h"
#include "text/Text_Ops.h"

namespace tq {
namespace {

using testing::Lines;
using testing::Lines_Of;
using testing::Show;

struct Strip_Case {
  const char* name;
  Lines in, kept;
};

// Lines are dropped only while the depth is exactly 0. In "depth below zero" the closing tag leads
// to -1, so "; note" stays; <script> brings the depth back to 0, and "; note 2" goes. A line with
// both tags counts as an opening one, so the depth stays at 1 after it.
const Strip_Case kStrip_Cases[] = {
    {"the three markers", {"; note", "   // note", "rem note", "<p>x</p>"}, {"<p>x</p>"}},
    {"only small rem", {"remarks", "Rem note", "REM note"}, {"Rem note", "REM note"}},
    {"short lines", {"r", "/", "; "}, {"r", "/"}},
    {"script block",
     {"<script>", "// in script", "</script>", "// after"},
     {"<script>", "// in script", "</script>"}},
    {"one-line script opens a block",
     {"<script src=a.js></script>", "// after"},
     {"<script src=a.js></script>", "// after"}},
    {"depth below zero",
     {"</script>", "; note", "<script>", "; note 2"},
     {"</script>", "; note", "<script>"}},
    {"commented script tag opens nothing", {"// <script>", "; note"}, {}},
    {"nested blocks in any case",
     {"<SCRIPT>", "// a", "<script>", "// b", "</script>", "// c", "</script>", "// d"},
     {"<SCRIPT>", "// a", "<script>", "// b", "</script>", "// c", "</script>"}},
    {"blank lines stay", {"", "\t\t"}, {"", "\t\t"}},
    {"marker after text", {"<p>x</p> // note"}, {"<p>x</p> // note"}},
    {"scripting tag counts",
     {"<scripting>", "; a", "</Script>", "; b"},
     {"<scripting>", "; a", "</Script>"}},
    {"marker after control bytes", {"\x01\t;x", "\xA0;x"}, {"\xA0;x"}},
    {"empty list", {}, {}},
    {"only comments", {";", "//", "rem"}, {}},
    {"last line deleted", {"a", "; z"}, {"a"}},
    {"lines stay as they are", {"  a  ", "\xE4 rem"}, {"  a  ", "\xE4 rem"}},
};

TEST(Strip_Comment_Lines, Table) {
  for (const auto& c : kStrip_Cases) {
    Line_List list;
    list.Set_From_Text(testing::Model_Join(c.in));
    Strip_Comment_Lines(list);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.kept)) << c.name;
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.kept))) << c.name;
  }
}

// Every call starts outside any script block.
TEST(Strip_Comment_Lines, Depth_Starts_At_Zero_Per_Call) {
  Line_List first = testing::List_Of({"<script>"});
  Strip_Comment_Lines(first);
  // With a depth of 1 carried over from the first list, "; note" would be kept.
  Line_List second = testing::List_Of({"; note", "x"});
  Strip_Comment_Lines(second);
  EXPECT_EQ(Show(Lines_Of(second)), Show(Lines{"x"}));
}

// A line stored with breaks inside is still one line to the pass.
TEST(Strip_Comment_Lines, Stored_Breaks_Keep_Lines_Whole) {
  struct Case {
    const char* name;
    Lines in, kept;
  };
  const Case cases[] = {
      {"text then a comment after LF", {"x\n; c", "; d"}, {"x\n; c"}},
      {"comment then text after CR", {"; c\rx", "y"}, {"y"}},
      {"script tag after a stored LF", {"a\n<script>", "// in"}, {"a\n<script>", "// in"}},
  };
  for (const auto& c : cases) {
    // List_Of stores each text as one line, breaks included; going through joined text would split
    // them. The start of the stored line decides, so "; c\rx" goes as a whole, with its x.
    Line_List list = testing::List_Of(c.in);
    Strip_Comment_Lines(list);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.kept)) << c.name;
  }
}

// The one sweep over the joined text gives what the walk line by line gives.
TEST(Strip_Comment_Lines, Sweep_Matches_The_Walk_On_Random_Lists) {
  const char* pieces[] = {";", "//",      "/",        "rem",      "Rem",       " ", "\t",
                          "x", "<script", "</SCRIPT", "<ScRiPt>", "</script>", "<", "%"};
  // The fixed seed gives the same lists on every run, so a failing round can be repeated.
  std::mt19937 rng(1991);
  for (int round = 0; round < 3000; ++round) {
    Lines in;
    // Every tenth list is long enough for the sweep's path for long texts.
    const int lines = round % 10 == 0 ? 900 : static_cast<int>(rng() % 12);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k)
        line += pieces[rng() % std::size(pieces)];
      in.push_back(line);
    }
    Lines expected;
    int depth = 0;
    for (const std::string& line : in) {
      // The comment test comes before the tags are counted, so a dropped "// <script>" line opens
      // no block.
      if (depth == 0 && Is_Comment_Line(line)) continue;
      expected.push_back(line);
      const std::string lower = Lower_Ascii(line);
      // The opening tag is looked for first, and a line moves the depth by one step at most,
      // however many tags it holds.
      if (lower.find("<script") != std::string::npos)
        ++depth;
      else if (lower.find("</script") != std::string::npos)
        --depth;
    }
    Line_List list = testing::List_Of(in);
    Strip_Comment_Lines(list);
    ASSERT_EQ(Show(Lines_Of(list)), Show(expected)) << "round " << round << ": " << Show(in);
  }
}

}  // namespace
}  // namespace tq
