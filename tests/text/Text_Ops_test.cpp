/*
 * Checks the free functions on text: break normalising, replacing with and without regard to case,
 * case mapping, trimming, cutting and inserting by position, and converting numbers. Fixed tables
 * do most of the work; replacement is also compared with a simple model on random texts, and the
 * capitals are checked for each byte value. Two conventions run side by side. Text_Pos, Sub_Text,
 * Delete_Text and Insert_Text count positions from 1, while Find_Lower_Ascii counts from 0. Case
 * folding likewise follows Windows-1252 in some functions and covers only A-Z in others.
 */
#include "text/Text_Ops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "support/Line_Model.h"

namespace tq {
namespace {

using testing::Show;

TEST(Normalise_Line_Breaks, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::string normalised;
  };
  // Only existing breaks are rewritten: no break is added at the end, and a NUL is an ordinary
  // byte here, although it ends the text when a Line_List splits it.
  const Case cases[] = {
      {"every kind of break", "a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
      {"only CR LF pairs", "a\r\nb\r\n\r\n", "a\r\nb\r\n\r\n"},
      {"empty", "", ""},
      {"lone CR at the end", "a\r", "a\r\n"},
      {"lone LF at the start", "\na", "\r\na"},
      {"CR CR LF", "\r\r\n", "\r\n\r\n"},
      {"LF LF", "\n\n", "\r\n\r\n"},
      {"NUL kept", std::string("a\0\rb", 4), std::string("a\0\r\nb", 5)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(Normalise_Line_Breaks(c.text)), Show(c.normalised)) << c.name;
}

struct Replace_Case {
  const char* name;
  std::string text, search, replacement, result;
};

TEST(Replace_All, Table) {
  // After a match the search goes on behind it in the source text. "aaa" loses its first two bytes
  // to "b" and keeps the last, giving "ba", and the "xx" put in for "x" is not searched again.
  const Replace_Case cases[] = {
      {"leftmost, no overlap", "aaa", "aa", "b", "ba"},
      {"empty search", "abc", "", "x", "abc"},
      {"replacement holds the search", "x", "x", "xx", "xx"},
      {"empty text", "", "a", "b", ""},
      {"every occurrence", "abab", "ab", "", ""},
      {"case counts", "aAa", "A", "-", "a-a"},
      {"non-ASCII exact", "\xE4\xC4", "\xC4", "&Auml;", "\xE4&Auml;"},
      {"search longer than text", "ab", "abc", "x", "ab"},
      {"breaks are bytes", "a\r\nb\r\n", "\r\n", "|", "a|b|"},
      {"NUL is a byte", std::string("a\0b", 3), std::string("\0", 1), "0", "a0b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(Replace_All(c.text, c.search, c.replacement)), Show(c.result)) << c.name;
}

TEST(Replace_All_NoCase, Table) {
  // Two bytes match when they share a capital in Windows-1252, which is not the same as lying 0x20
  // apart: 0xF7 and 0xD7 do lie so but are no pair, while 0xFF pairs with 0x9F. Text outside a
  // match keeps its case, so "AAA" ends as "bA".
  const Replace_Case cases[] = {
      {"placeholder in capitals", "<$This_FileName$>", "$this_filename$", "page.tq", "<page.tq>"},
      {"surrounding text keeps its case", "Ab$X$Cd", "$x$", "v", "AbvCd"},
      {"a-umlaut small matches capital", "\xC4", "\xE4", "1", "1"},
      {"a-umlaut capital matches small", "\xE4", "\xC4", "1", "1"},
      {"y-diaeresis matches its capital", "\x9F\xFF", "\xFF", "1", "11"},
      {"division sign is no small times sign", "\xF7", "\xD7", "1", "\xF7"},
      {"times sign is no capital division sign", "\xD7", "\xF7", "1", "\xD7"},
      {"s-caron pair", "\x8A\x9A", "\x9A", "s", "ss"},
      {"oe pair", "\x8C", "\x9C", "o", "o"},
      {"z-caron pair", "\x9E", "\x8E", "z", "z"},
      {"sharp s has no capital",
       "\xDF"
       "SS",
       "ss", "x", "\xDFx"},
      {"micro sign stays itself", "\xB5", "\xCC", "x", "\xB5"},
      {"no overlap", "AAA", "aa", "b", "bA"},
      {"empty search", "abc", "", "x", "abc"},
      {"match at the very end", "xyZ", "z", "!", "xy!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Show(Replace_All_NoCase(c.text, c.search, c.replacement, kCharset_Windows_1252)),
              Show(c.result))
        << c.name;
}

// Both replacements agree with the literal walk over a scan copy, on random texts
// rich in letters whose case partner is outside ASCII.
TEST(Replace_All, Matches_Literal_Walk_On_Random_Texts) {
  // Holds a pair 0x20 apart (0xE4, 0xC4), one 0x60 apart (0xFF, 0x9F) and the two signs that must
  // not match each other (0xF7, 0xD7).
  const std::string alphabet = "aAb\xE4\xC4\xFF\x9F\xF7\xD7\r\n";
  std::mt19937 rng(20240611);
  auto random_text = [&](size_t max_length) {
    std::string s(std::uniform_int_distribution<size_t>(0, max_length)(rng), ' ');
    for (char& c : s)
      c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    // Searches of at most 3 bytes from so small an alphabet hit often, and about a quarter of them
    // are empty, which must leave the text as it is.
    const std::string text = random_text(24), search = random_text(3), replacement = random_text(3);
    const bool ignore_case = round % 2 == 1;
    const std::string got =
        ignore_case ? Replace_All_NoCase(text, search, replacement, kCharset_Windows_1252)
                    : Replace_All(text, search, replacement);
    ASSERT_EQ(Show(got), Show(testing::Model_Replace(text, search, replacement, ignore_case)))
        << "text " << Show(text) << ", search " << Show(search) << ", replacement "
        << Show(replacement) << ", ignore case " << ignore_case;
  }
}

// The Windows-1252 case table, byte by byte.
TEST(Upper_Locale, Every_Byte) {
  // States the table as rules: most small letters lie 0x20 above their capital, three lie 0x10
  // above (0x9A gives 0x8A), and 0xFF goes to 0x9F. The sharp s, 0xDF, falls just below the second
  // range and stays.
  auto expected = [](int b) {
    if (b >= 'a' && b <= 'z') return b - 0x20;
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return b - 0x20;
    if (b == 0x9A || b == 0x9C || b == 0x9E) return b - 0x10;
    if (b == 0xFF) return 0x9F;
    return b;
  };
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    // The cast is needed where char is signed: 0xC4 would otherwise compare as -60 and not as 196.
    EXPECT_EQ(static_cast<uint8_t>(Upper_Locale(one, kCharset_Windows_1252)[0]), expected(b))
        << "byte " << b;
  }
  EXPECT_EQ(Upper_Locale("J\xF6rg \xDF!", kCharset_Windows_1252), "J\xD6RG \xDF!");
}

TEST(Lower_Ascii, Table) {
  struct Case {
    const char* name;
    std::string text, lowered;
  };
  // The bytes @ and [ lie directly before A and after Z, so a range check that is off by one at
  // either end shows up in that row.
  const Case cases[] = {
      {"directive in capitals", "%INSERT_FILE%", "%insert_file%"},
      {"umlaut capitals stay", "\xC4\xD6\xDC", "\xC4\xD6\xDC"},
      {"bytes next to the letters stay", "@[`{", "@[`{"},
      {"mixed", "AbZ", "abz"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Lower_Ascii(c.text), c.lowered) << c.name;
}

TEST(Trim_Text, Table) {
  struct Case {
    const char* name;
    std::string text, trimmed;
  };
  // Bytes 0 to 32 are trimmed at both ends and kept inside. The row with 0xA0 also guards against
  // comparing as signed char, where that byte would be negative and count as a blank.
  const Case cases[] = {
      {"TAB space x space CR", "\t x \r", "x"},
      {"three spaces", "   ", ""},
      {"only TABs", "\t\t", ""},
      {"empty", "", ""},
      {"every control byte", std::string("\0\x1F x\x01\n", 6), "x"},
      {"byte 33 kept", " ! ", "!"},
      {"no-break space kept", "\xA0x\xA0", "\xA0x\xA0"},
      {"inner blanks kept", " a \t b ", "a \t b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(std::string(Trim_Text(c.text))), Show(c.trimmed)) << c.name;
    // Is_Blank has to agree with Trim_Text: true exactly when trimming leaves nothing, the empty
    // text included.
    EXPECT_EQ(Is_Blank(c.text), c.trimmed.empty()) << c.name;
  }
}

TEST(Text_Pos, Table) {
  struct Case {
    const char* pattern;
    const char* text;
    size_t pos;
  };
  // The pattern comes first and the result counts from 1, which leaves 0 free for "not found". An
  // empty pattern counts as not found too.
  const Case cases[] = {
      {"b", "abc", 2}, {"", "abc", 0},   {"B", "abc", 0},    {"a", "", 0},      {"", "", 0},
      {"c", "abc", 3}, {"bc", "abc", 2}, {"abcd", "abc", 0}, {"aa", "baaa", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text_Pos(c.pattern, c.text), c.pos)
        << '"' << c.pattern << "\" in \"" << c.text << '"';
}

TEST(Sub_Text, Clamps) {
  struct Case {
    int64_t start, count;
    const char* result;
  };
  // A start below 1 is taken as 1 without shortening the count, so 0 for 2 gives "ab". The count
  // must be limited to what is left of the text before it is added to the start, since 1 plus the
  // largest int64_t overflows.
  const Case cases[] = {
      {0, 2, "ab"}, {1, 2, "ab"}, {4, 1, ""},
      {2, -1, ""},  {2, 0, ""},   {2, 99, "bc"},
      {3, 1, "c"},  {-5, 1, "a"}, {1, std::numeric_limits<int64_t>::max(), "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sub_Text("abc", c.start, c.count), c.result)
        << "from " << c.start << " for " << c.count;
}

TEST(Delete_Text, Clamps) {
  struct Case {
    int64_t start, count;
    const char* result;
  };
  // Unlike in Sub_Text, a start below 1 is not moved to 1: the text then stays as it is. A count
  // that is too large removes up to the end, so 2 for 99 leaves "a".
  const Case cases[] = {
      {0, 1, "abc"}, {4, 1, "abc"}, {1, 0, "abc"}, {1, -1, "abc"}, {1, 1, "bc"},
      {2, 1, "ac"},  {2, 99, "a"},  {3, 1, "ab"},  {1, 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Delete_Text("abc", c.start, c.count), c.result)
        << "from " << c.start << " for " << c.count;
}

TEST(Insert_Text, Clamps) {
  struct Case {
    const char* piece;
    int64_t position;
    const char* result;
  };
  // The position is the one the first byte of the piece will have, so 2 gives "axbc". Positions
  // below 1 mean the front, and those beyond the end mean the end.
  const Case cases[] = {
      {"x", 10, "abcx"}, {"x", 0, "xabc"}, {"x", -3, "xabc"}, {"x", 1, "xabc"},
      {"x", 2, "axbc"},  {"x", 4, "abcx"}, {"", 2, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Insert_Text(c.piece, "abc", c.position), c.result)
        << '"' << c.piece << "\" at " << c.position;
  EXPECT_EQ(Insert_Text("x", "", 5), "x");
}

TEST(Int_Or_Default, Table) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* text;
    int32_t value;  // 9 is the default
  };
  // No row that parses gives 9, so the default cannot be mistaken for a value. Leading spaces are
  // allowed, but not a TAB or anything behind the number. Hexadecimal takes no sign and is read as
  // a 32-bit pattern: $FFFFFFFF is -1, and $80000000 is the minimum although decimal 2147483648 is
  // out of range. Leading zeros do not count towards the size.
  const Case cases[] = {
      {"+5", 5},
      {"-3", -3},
      {"  7", 7},
      {"7 ", 9},
      {"\t7", 9},
      {"$1F", 31},
      {"$1f", 31},
      {"0x10", 16},
      {"0X10", 16},
      {"x10", 16},
      {"X10", 16},
      {"-$10", 9},
      {"+$10", 9},
      {"-0x10", 9},
      {"2147483647", 2147483647},
      {"2147483648", 9},
      {"-2147483648", kMin},
      {"-2147483649", 9},
      {"99999999999999999999", 9},
      {"+", 9},
      {"-", 9},
      {"", 9},
      {"   ", 9},
      {"- 5", 9},
      {"$", 9},
      {"x", 9},
      {"0x", 9},
      {"$G", 9},
      {"$FFFFFFFF", -1},
      {"$80000000", kMin},
      {"$7FFFFFFF", 2147483647},
      {"$100000000", 9},
      {"$0000000000FF", 255},
      {"0x000000000", 0},
      {"007", 7},
      {"-007", -7},
      {"0", 0},
      {"-0", 0},
      {"000000000002147483647", 2147483647},
      {"00x10", 9},
      {"1x10", 9},
      {"5a", 9},
      {"  $A", 10},
      {"$ A", 9},
      {"1 2", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(Int_Or_Default(c.text, 9), c.value) << '"' << c.text << '"';
}

TEST(Int_To_Text, Table) {
  EXPECT_EQ(Int_To_Text(0), "0");
  EXPECT_EQ(Int_To_Text(-1), "-1");
  EXPECT_EQ(Int_To_Text(1000000), "1000000");
  // The minimum has no positive counterpart in int32_t, so negating it first and then writing the
  // digits would overflow.
  EXPECT_EQ(Int_To_Text(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(Int_To_Text(std::numeric_limits<int32_t>::max()), "2147483647");
}

TEST(Repeat_Char, Counts) {
  EXPECT_EQ(Repeat_Char('\t', 3), "\t\t\t");
  EXPECT_EQ(Repeat_Char('\t', 0), "");
  EXPECT_EQ(Repeat_Char('\t', -1), "");
  // Converted to an unsigned size, this count would be 2 to the power of 63, so the sign has to be
  // tested before any conversion.
  EXPECT_EQ(Repeat_Char('x', std::numeric_limits<int64_t>::min()), "");
}

// The directive search: only A-Z fold, from the given offset on.
TEST(Find_Lower_Ascii, Table) {
  struct Case {
    const char* name;
    std::string text, needle;
    size_t from, pos;
  };
  constexpr size_t kNone = std::string_view::npos;
  // A miss is npos because 0 is a valid place here. The needles are in lower case already, and
  // only the text varies in case. An umlaut pair that Replace_All_NoCase would match is a miss.
  const Case cases[] = {
      {"capitals", "x%INCLUDE_USR% a", "%include_usr%", 0, 1},
      {"mixed case", "%Ident% +1", "%ident%", 0, 0},
      {"umlauts do not fold", "\xC4", "\xE4", 0, kNone},
      {"from after the match", "%ident%", "%ident%", 1, kNone},
      {"second match", "aXa", "xa", 0, 1},
      {"from past the end", "abc", "c", 9, kNone},
      {"needle longer than text", "ab", "abc", 0, kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Find_Lower_Ascii(c.text, c.needle, c.from), c.pos) << c.name;
}

}  // namespace
}  // namespace tq
