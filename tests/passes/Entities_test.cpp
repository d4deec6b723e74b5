#include "passes/Entities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Tq_Failure.h"
#include "passes/Collapse_Blank_Lines.h"
#include "support/Line_Model.h"
#include "support/Reference_Replace.h"
#include "support/Utf8_Oracle.h"
#include "text/Utf8.h"
#include "text/replace/Replace_Engine.h"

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
      {"German letters",
       {"\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
       {"&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&szlig;"}},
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
    Apply_Entity_Table(list, Entity_Options(kCharset_Windows_1252));
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.out)) << c.name;
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.out))) << c.name;
  }
}

TEST(Apply_Entity_Table, Utf8Page) {
  const Page_Case cases[] = {
      {"two-byte letters",
       {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
       {"&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&szlig;"}},
      // U+4E2D starts with E4, U+0131 with C4: neither is a letter row's byte here.
      {"first bytes of other characters", {"\xE4\xB8\xAD \xC4\xB1"}, {"\xE4\xB8\xAD \xC4\xB1"}},
      {"other two-byte forms", {"\xC3\xA9\xC3\xBF"}, {"\xC3\xA9\xC3\xBF"}},
      {"lone bytes",
       {"\xE4 \xF6\xFC \xC4\xD6\xDC\xDF"},
       {"&auml; &ouml;&uuml; &Auml;&Ouml;&Uuml;&szlig;"}},
      {"lone byte before a character", {"\xE4\xE4\xB8\xAD"}, {"&auml;\xE4\xB8\xAD"}},
      {"cut-short sequence", {"\xE4\xB8", "\xC3"}, {"&auml;\xB8", "\xC3"}},
      {"surrogate form", {"\xED\xA0\x80"}, {"\xED\xA0\x80"}},
      {"continuation byte alone", {"\xA4"}, {"\xA4"}},
      {"signs too", {"\xC3\xA4 < \xE4\xB8\xAD >>"}, {"&auml; &lt; \xE4\xB8\xAD &gt;&gt;"}},
      {"stored breaks split", {"\xC3\xA4\n\xE4"}, {"&auml;", "&auml;"}},
      {"ASCII only", {"a & b"}, {"a &amp; b"}},
  };
  Entity_Options options(kCharset_Utf8);
  for (const auto& c : cases) {
    Line_List list = testing::List_Of(c.in);
    Apply_Entity_Table(list, options);
    EXPECT_EQ(Show(Lines_Of(list)), Show(c.out)) << c.name;
    EXPECT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(c.out))) << c.name;
  }
}

// The letters found 16 bytes at a time, whole or in pieces, against a walk character by
// character: random texts of letters, their lone bytes, other characters' leads and
// continuation bytes, and ASCII.
TEST(Utf8_Letter_Entities, AgreesWithTheCharacterWalk) {
  auto walk = [](const std::string& text) {
    const std::string entity[] = {"&auml;", "&ouml;", "&uuml;", "&Auml;",
                                  "&Ouml;", "&Uuml;", "&szlig;"};
    const std::string lone = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
    std::string out;
    for (size_t at = 0; at < text.size();) {
      const size_t length = testing::Utf8_Sequence_Length(text, at);
      const size_t k = length == 2 && text[at] == '\xC3'
                           ? lone.find(static_cast<char>(text[at + 1] + 0x40))
                       : length == 0 ? lone.find(text[at])
                                     : std::string::npos;
      out += k != std::string::npos ? entity[k] : text.substr(at, length == 0 ? 1 : length);
      at += length == 0 ? 1 : length;
    }
    return out;
  };
  const std::string bytes =
      "a \xC3\xA4\x84\xB6\x96\xBC\x9C\x9F\xE4\xB8\xAD\xC4\xB1\xF6\xFC\xD6\xDC\xDF\xF0";
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    std::string text(std::uniform_int_distribution<size_t>(0, 70)(rng), ' ');
    for (char& c : text) c = bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)];
    const std::string want = walk(text);
    for (size_t piece : {size_t{1} << 20, size_t{1}, size_t{5}, size_t{16}}) {
      std::string out;
      const bool changed = Utf8_Letter_Entities(text, kMax_Page_Bytes, out, nullptr, piece);
      ASSERT_EQ(Show(changed ? out : text), Show(want)) << Show(text) << " pieces of " << piece;
      ASSERT_EQ(changed, want != text) << Show(text);
    }
  }
}

// The letter bytes of a UTF-8 page come from the letter rows: each letter is found in its
// two-byte form and as its lone byte, and only there.
TEST(Apply_Entity_Table, Utf8PageFindsEveryLetterRow) {
  Entity_Options options(kCharset_Utf8);
  for (size_t k = 0; k < kLetter_Rows; ++k) {
    const auto code = static_cast<unsigned char>(Entity_Table[k].search[0]);
    const std::string two_bytes = {static_cast<char>(0xC0 | code >> 6),
                                   static_cast<char>(0x80 | (code & 0x3F))};
    const std::string entity(Entity_Table[k].replacement);
    Line_List list;
    list.Set_From_Text("a" + two_bytes + " " + static_cast<char>(code) + " \xC3\xA9\r\n");
    Apply_Entity_Table(list, options);
    EXPECT_EQ(list.Get_Joined_Text(), "a" + entity + " " + entity + " \xC3\xA9\r\n") << entity;
  }
}

TEST(Apply_Entity_Table, Utf8PageLimit) {
  Entity_Options options(kCharset_Utf8);
  Line_List list;
  list.Set_From_Text("\xC3\xA4\xE4\r\n");  // grows by 9 bytes to 14
  options.max_bytes = 13;
  EXPECT_THROW(Apply_Entity_Table(list, options), Tq_Failure);
  list.Set_From_Text("\xC3\xA4\xE4\r\n");
  options.max_bytes = 14;
  Apply_Entity_Table(list, options);
  EXPECT_EQ(list.Get_Joined_Text(), "&auml;&auml;\r\n");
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
  Random_Pages(std::string alphabet, unsigned seed, size_t max_length = 40)
      : alphabet_(std::move(alphabet)), rng_(seed), max_length_(max_length) {}

  // A page and the same page as plain lines.
  void Next(Line_List& list, Lines& lines) {
    if (Pick(2) == 0) {
      const std::string text = Text(max_length_);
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
  size_t max_length_;
};

// The table applied row by row, each row a replacement of the whole joined text split
// back into lines, gives exactly what the pass gives: on short pages, and on pages of a
// few hundred bytes with runs of the rows' bytes longer than a vector block and than the
// remembered runs, and bytes from 0xC4 on that no row searches for.
TEST(Apply_Entity_Table, Matches_Row_By_Row_Replacement) {
  const struct {
    const char* alphabet;
    size_t max_length;
    int rounds;
  } kinds[] = {
      {" <>&.[]=x\xE4\xC4\xDF\r\n", 40, 5000},
      {" <>&.[]=x\xE4\xC4\xDF\xE9\xFF\r\n", 400, 2000},
      {"  <<>>&.=\xF6\xC5x", 400, 2000},
      {" <\n", 400, 2000},
  };
  for (const auto& kind : kinds) {
    Random_Pages pages(kind.alphabet, 1234, kind.max_length);
    for (int round = 0; round < kind.rounds; ++round) {
      Line_List list;
      Lines lines;
      pages.Next(list, lines);
      const std::string before = Show(lines);
      for (const TReplaceRec& row : Entity_Table)
        lines = testing::Model_Replace_In_List(lines, row.search, row.replacement, false);
      Apply_Entity_Table(list, Entity_Options(kCharset_Windows_1252));
      ASSERT_EQ(Show(Lines_Of(list)), Show(lines)) << "page " << before;
      ASSERT_EQ(Show(list.Get_Joined_Text()), Show(testing::Model_Join(lines)))
          << "page " << before;
    }
  }
}

// A page with thousands of kinds of runs, and one with thousands of long runs, go to the
// replacement engine as a whole; the result stays the rows' result.
TEST(Apply_Entity_Table, Many_Kinds_Of_Runs) {
  std::string many_kinds, many_long;
  for (int k = 0; k < 5000; ++k) {
    std::string run;
    for (int bit = 0; bit < 13; ++bit) run += (k >> bit & 1) ? "<" : " ";
    many_kinds += "x" + run + ".x\r\n";
    many_long += "x" + std::string(70, ' ') + "< " + run + "\r\n";
  }
  for (const std::string& page : {many_kinds, many_long}) {
    std::string expected = page;
    testing::Apply_Replace_Steps_Literal(expected,
                                         Replace_Step_List(Entity_Steps(), kCharset_Windows_1252));
    Line_List list;
    list.Set_From_Text(page);
    Apply_Entity_Table(list, Entity_Options(kCharset_Windows_1252));
    EXPECT_EQ(list.Get_Joined_Text(), expected);
  }
}

// The scan finds a run that may change by its '<', '>' or '&' with a search byte beside
// it, or by a byte from 0xC4 on: every row must hold one of them. Its vector compares
// know the search bytes below 0xC4 by name.
TEST(Apply_Entity_Table, Every_Row_Is_Found_By_The_Scan) {
  std::string below_c4;
  for (const TReplaceRec& row : Entity_Table)
    for (char c : row.search)
      if (static_cast<uint8_t>(c) < 0xC4 && below_c4.find(c) == std::string::npos) below_c4 += c;
  std::sort(below_c4.begin(), below_c4.end());
  EXPECT_EQ(below_c4, " &.<=>[]");
  for (const TReplaceRec& row : Entity_Table) {
    const bool by_sign =
        row.search.size() > 1 && row.search.find_first_of("<>&") != std::string_view::npos;
    const bool by_letter = row.search.size() == 1 && static_cast<uint8_t>(row.search[0]) >= 0xC4;
    EXPECT_TRUE(by_sign || by_letter) << row.search;
  }
}

// A page looked at in many pieces, in turn and on the system's threads, gives what the
// replacement engine gives for the whole.
TEST(Apply_Entity_Table, Pieces_Give_The_Same_Page) {
  std::mt19937 rng(3);
  const std::string words[] = {"a < b",
                               "x >= y",
                               "Gr\xFC\xDF"
                               "e",
                               "K\xF6ln",
                               "<<",
                               ">>",
                               "<p>",
                               "[<",
                               " & ",
                               "."};
  std::string page;
  while (page.size() < (1u << 20)) {
    for (int w = static_cast<int>(rng() % 8); w >= 0; --w)
      page += words[rng() % std::size(words)] + std::string(" ");
    page += "\r\n";
  }
  std::string expected = page;
  Apply_Replace_Steps(expected, Replace_Step_List(Entity_Steps(), kCharset_Windows_1252));
  const auto system = Make_System_Platform();
  for (Platform* platform : {static_cast<Platform*>(nullptr), system.get()}) {
    for (size_t chunk : {size_t{1000}, size_t{1} << 16}) {
      Entity_Options options(kCharset_Windows_1252);
      options.platform = platform;
      options.chunk_bytes = chunk;
      Line_List list;
      list.Set_From_Text(page);
      Apply_Entity_Table(list, options);
      ASSERT_TRUE(list.Get_Joined_Text() == expected)
          << "chunk " << chunk << (platform ? " threads" : "");
    }
  }
}

// Growing past the page limit fails before the page is rebuilt; reaching it is fine.
TEST(Apply_Entity_Table, Page_Limit) {
  Line_List list;
  list.Set_From_Text("\xDF\xDF\r\n");  // grows by 12 bytes to 16
  Entity_Options options(kCharset_Windows_1252);
  options.max_bytes = 15;
  EXPECT_THROW(Apply_Entity_Table(list, options), Tq_Failure);
  list.Set_From_Text("\xDF\xDF\r\n");
  options.max_bytes = 16;
  Apply_Entity_Table(list, options);
  EXPECT_EQ(list.Get_Joined_Text(), "&szlig;&szlig;\r\n");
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
