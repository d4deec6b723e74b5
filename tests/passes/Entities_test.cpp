#include "passes/Entities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/Line_Model.h"

namespace tq {
namespace {

using testing::Lines;
using testing::Lines_Of;
using testing::Show;

struct Page_Case {
  const char* name;
  Lines in, out;
};

TEST(Apply_Entity_Table, Examples) {
  const Page_Case cases[] = {
      {"German letters", {"\xE4\xF6\xFC\xC4\xD6\xDC\xDF"}, {"&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&szlig;"}},
      {"other letters unchanged", {"\xE9\xFF"}, {"\xE9\xFF"}},
      {"entity in the source untouched", {"&auml;"}, {"&auml;"}},
      {"ampersand needs blanks", {"a&b a &b", "a & b"}, {"a&b a &b", "a &amp; b"}},
      {"spaced less-than", {"a < b", "a<b"}, {"a &lt; b", "a<b"}},
      {"spaced greater-than", {"a > b"}, {"a &gt; b"}},
      {"less-or-equal by its own row", {"x <= y"}, {"x &lt;= y"}},
      {"greater-or-equal", {"x >= y"}, {"x &gt;= y"}},
      {"not-equal", {"x <> y"}, {"x &lt;&gt; y"}},
      {"blank used up by the first sign", {"a < < b"}, {"a &lt; < b"}},
      {"three less-than", {"<<<"}, {"&lt;&lt;<"}},
      {"three greater-than", {">>>"}, {"&gt;&gt;>"}},
      {"dots by two rows", {"<.>"}, {"&lt;.&gt;"}},
      {"brackets", {"[<x>]"}, {"[&lt;x&gt;]"}},
      {"script code too", {"if (a < b)"}, {"if (a &lt; b)"}},
      {"rows in order", {"a & < b"}, {"a &amp; &lt; b"}},
      {"a line end is no blank", {"a <", " b"}, {"a <", " b"}},
      {"empty page", {}, {}},
      {"stored breaks split", {"\xE4\n\xF6"}, {"&auml;", "&ouml;"}},
  };
  for (const auto& c : cases) {
    Line_List list = testing::List_Of(c.in);
    Apply_Entity_Table(list);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.out)) << c.name;
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.out))) << c.name;
  }
}

TEST(Collapse_Blank_Lines, Examples) {
  const Page_Case cases[] = {
      {"run of empty lines", {"A", "", "", "", "B"}, {"A", "B"}},
      {"two empty lines at the top", {"", "", "A"}, {"", "A"}},
      {"one empty line at the top", {"", "A"}, {"", "A"}},
      {"a single blank stays", {"A", " ", "B"}, {"A", " ", "B"}},
      {"empty lines at the end", {"A", "", ""}, {"A"}},
      {"several runs", {"A", "", "B", "", "", "C", ""}, {"A", "B", "C"}},
      {"only empty lines", {"", "", ""}, {""}},
      {"empty page", {}, {}},
      {"nothing to do", {"A", "B"}, {"A", "B"}},
  };
  for (const auto& c : cases) {
    Line_List list = testing::List_Of(c.in);
    Collapse_Blank_Lines(list);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.out)) << c.name;
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.out))) << c.name;
  }
}

// Random pages, either split from a text or made of lines that hold breaks of their own.
class Random_Pages {
 public:
  Random_Pages(std::string alphabet, unsigned seed) : alphabet_(std::move(alphabet)), rng_(seed) {}

  // A page and the same page as plain lines.
  void Next(Line_List& list, Lines& lines) {
    if (Pick(2) == 0) {
      const std::string text = Text(40);
      list.Set_From_Text(text);
      lines = testing::Model_Split(text);
    } else {
      lines.clear();
      for (size_t n = Pick(6); n > 0; --n) lines.push_back(Text(8));
      list = testing::List_Of(lines);
    }
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  std::string Text(size_t max_length) {
    std::string s(Pick(max_length + 1), ' ');
    for (char& c : s) c = alphabet_[Pick(alphabet_.size())];
    return s;
  }
  std::string alphabet_;
  std::mt19937 rng_;
};

// The table applied row by row, each row a replacement of the whole joined text
// split back into lines, gives exactly what the pass gives.
TEST(Apply_Entity_Table, Matches_Row_By_Row_Replacement) {
  Random_Pages pages(" <>&.[]=x\xE4\xC4\xDF\r\n", 1234);
  for (int round = 0; round < 5000; ++round) {
    Line_List list;
    Lines lines;
    pages.Next(list, lines);
    const std::string before = Show(lines);
    for (const TReplaceRec& row : Entity_Table)
      lines = testing::Model_Replace_In_List(lines, row.search, row.replacement, false);
    Apply_Entity_Table(list);
    ASSERT_EQ(Show(Lines_Of(list)), Show(lines)) << "page " << before;
    ASSERT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(lines))) << "page " << before;
  }
}

// The pass agrees with replacing CR LF CR LF by CR LF while the joined text holds it.
TEST(Collapse_Blank_Lines, Matches_Repeated_Replacement) {
  Random_Pages pages("x \r\n\n\r\n", 99);
  for (int round = 0; round < 5000; ++round) {
    Line_List list;
    Lines lines;
    pages.Next(list, lines);
    const std::string before = Show(lines);
    while (testing::Model_Join(lines).find("\r\n\r\n") != std::string::npos)
      lines = testing::Model_Replace_In_List(lines, "\r\n\r\n", "\r\n", false);
    Collapse_Blank_Lines(list);
    ASSERT_EQ(Show(Lines_Of(list)), Show(lines)) << "page " << before;
    ASSERT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(lines))) << "page " << before;
  }
}

}  // namespace
}  // namespace tq
