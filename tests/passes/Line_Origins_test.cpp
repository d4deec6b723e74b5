#include "passes/Line_Origins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passes/Strip_Comment_Lines.h"
#include "text/Line_List.h"
#include "text/Text_Ops.h"

namespace tq {
namespace {

// The lines Set_From_Text makes of text, as the splitting starts tell them.
std::vector<std::string> Lines_By_Starts(const std::string& text) {
  std::vector<std::string> lines;
  const std::vector<size_t> starts = Split_Line_Starts(text);
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    std::string line = text.substr(starts[k], end - starts[k]);
    line = line.substr(0, line.find_first_of(std::string("\r\n\0", 3)));
    lines.push_back(line);
  }
  return lines;
}

TEST(Split_Line_Starts, SplitsAsTheLineListDoes) {
  for (const std::string& text :
       {std::string("a\r\nb\r\n"), std::string("a\rb\nc"), std::string("\r\r\n\n\r"),
        std::string("x\r\r\ny\n\n"), std::string("ab\0cd\r\n", 7), std::string("\0x", 2),
        std::string("a\r\n\0b\r\n", 7), std::string("a\r\0b", 4), std::string(""),
        std::string("\n"), std::string("last")}) {
    Line_List list;
    list.Set_From_Text(text);
    std::vector<std::string> expected;
    for (size_t i = 0; i < list.Line_Count(); ++i) expected.push_back(list.Get_Line(i));
    EXPECT_EQ(Lines_By_Starts(text), expected) << testing::PrintToString(text);
  }
}

// The source's lines, numbered from 1.
Line_Origins Numbered() {
  Line_Origins origins;
  origins.Start("page.tq");
  return origins;
}

// The line numbers of the first count page lines.
std::vector<uint32_t> Numbers(const Line_Origins& origins, size_t count) {
  std::vector<uint32_t> numbers;
  for (size_t i = 0; i < count; ++i) numbers.push_back(origins.At(i).line);
  return numbers;
}

// A replacement step over a page, followed: the model replaces line by line, each line's
// pieces keeping its number; the real list must end with as many lines.
TEST(Line_Origins, FollowsAReplacementThatSplitsLines) {
  const struct {
    const char* page;
    const char* search;
    std::string replacement;
  } cases[] = {
      {"a x b\r\nno\r\nx\r\nxx\r\n", "x", "1\r\n2"},
      {"a x b\r\nno\r\nx\r\n", "x", "\n"},
      {"x\r\nx\r\n", "x", "\r"},  // a lone CR at the end of a line is a line of its own
      {"xy\r\n", "x", "\r"},      // and a CR before text
      {"yx\r\nxy\r\n", "x", "\n\r"},
      {"axxb\r\n", "x", "\r"},  // two values' CR and LF never pair: each is its own break
      {"axb\r\nq\r\n", "x", ""},
      {"axb\r\nq\r\n", "zz", "\n"},
      {"x\r\n\r\n\r\nx y x\r\n", "x", "p\r\nq\r\nr"},
  };
  for (const auto& c : cases) {
    Line_List list;
    list.Set_From_Text(c.page);
    Line_Origins origins = Numbered();
    std::vector<uint32_t> model;
    for (size_t i = 0; i < list.Line_Count(); ++i) {
      Line_List one;
      one.Set_From_Text(Replace_All(list.Get_Line(i) + "\r\n", c.search, c.replacement));
      model.insert(model.end(), one.Line_Count(), static_cast<uint32_t>(i + 1));
    }
    Replace_Step_List steps(kCharset_Windows_1252);
    steps.Add(c.search, c.replacement, false);
    Apply_Steps(list, steps, kMax_Page_Bytes, {}, &origins);
    EXPECT_EQ(model.size(), list.Line_Count()) << c.page;
    EXPECT_EQ(Numbers(origins, model.size()), model) << c.page << " / " << c.search;
  }
}

// Lines holding breaks of their own (a function's result) are split when the list is rebuilt.
TEST(Line_Origins, FollowsTheSplitOfLinesHoldingBreaks) {
  const struct {
    std::vector<std::string> lines;
    std::vector<uint32_t> numbers;
  } cases[] = {
      {{"a", "b\r\nc", "d"}, {1, 2, 2, 3}},         {{"a\r", "b\n", "\r\n"}, {1, 1, 2, 2, 3, 3}},
      {{"a", std::string("b\0c", 3), "d"}, {1, 2}},  // a NUL ends the text
      {{std::string("\0", 1), "d"}, {1}},           {{"a", std::string("\0", 1), "d"}, {1}},
  };
  for (const auto& c : cases) {
    Line_List list;
    for (size_t i = 0; i < c.lines.size(); ++i) list.Add_Line("");
    for (size_t i = 0; i < c.lines.size(); ++i) list.Put_Line(i, c.lines[i]);
    Line_Origins origins = Numbered();
    Tidy_Lines(list, &origins);
    EXPECT_EQ(c.numbers.size(), list.Line_Count());
    EXPECT_EQ(Numbers(origins, c.numbers.size()), c.numbers) << testing::PrintToString(c.lines);
  }
}

// The lines comment stripping reports removed, by both of its walks.
TEST(Line_Origins, CommentStrippingReportsTheLinesItRemoves) {
  const char* page =
      "; a\r\nkeep\r\n  // b\r\n<script>\r\n; kept in a script\r\n</script>\r\nrem c\r\nend\r\n";
  const std::vector<uint32_t> removed_expected = {0, 2, 6};
  for (const bool split : {false, true}) {
    Line_List list;
    list.Set_From_Text(page);
    if (split) list.Put_Line(1, "keep");  // the same text, through the walk by index
    if (split) list.Put_Line(7, "end\n");
    std::vector<uint32_t> removed;
    Strip_Comment_Lines(list, &removed);
    EXPECT_EQ(removed, removed_expected) << split;
    EXPECT_EQ(Kept_Line_Numbers(8, removed), (std::vector<uint32_t>{2, 4, 5, 6, 8})) << split;
  }
}

TEST(Line_Origins, ChainsOfFilesBroughtIn) {
  Line_Origins origins = Numbered();
  const uint32_t a = origins.Add_File("parts/a.txt", Line_Origin{0, 2});
  const uint32_t b = origins.Add_File("b.txt", Line_Origin{a, 5});
  const uint32_t a_again = origins.Add_File("parts/a.txt", Line_Origin{0, 3});
  EXPECT_TRUE(origins.Chain(0).empty());
  EXPECT_EQ(origins.Chain(b), (std::vector<Line_Origin>{{a, 5}, {0, 2}}));
  EXPECT_EQ(origins.Chain(a_again), (std::vector<Line_Origin>{{0, 3}}));
  EXPECT_EQ(origins.Name(a_again), "parts/a.txt");
  EXPECT_EQ(origins.Name(0), "page.tq");
  origins.Remove_Lines({0, 2});
  EXPECT_EQ(Numbers(origins, 3), (std::vector<uint32_t>{2, 4, 5}));
}

// The runs of a page built in a sweep, as the insertions build it.
TEST(Line_Origins, BuilderKeepsAndAddsRuns) {
  Line_Origins origins = Numbered();
  origins.Remove_Lines({1});  // page lines 1, 3, 4, 5, ...
  const uint32_t part = origins.Add_File("p.txt", origins.At(2));
  Line_Origins::Builder builder(origins);
  builder.Keep(0, 2);                        // source lines 1 and 3
  builder.Add(origins.At(2));                // the start marker at the directive (source line 4)
  builder.Add_Run({part, 1}, 2);             // p.txt lines 1 and 2
  builder.Add_Run({part, 5}, 1);             // p.txt line 5 (3 and 4 were comments)
  builder.Add(origins.At(2));                // the end marker
  builder.Keep(3, Line_Origins::kOpen_End);  // source lines 5 on
  builder.Finish(origins);
  const std::vector<Line_Origin> expected = {{0, 1},    {0, 3}, {0, 4}, {part, 1}, {part, 2},
                                             {part, 5}, {0, 4}, {0, 5}, {0, 6}};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(origins.At(i), expected[i]) << i;
  EXPECT_EQ(Kept_Line_Runs(6, {0, 3, 4}),
            (std::vector<std::pair<uint32_t, uint32_t>>{{2, 2}, {6, 1}}));
  EXPECT_EQ(Kept_Line_Runs(2, {}), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}}));
}

}  // namespace
}  // namespace tq
