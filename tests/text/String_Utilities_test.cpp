/*
 * Checks how a text is cut into numbered fields at any byte of a delimiter set. Fields and
 * delimiters count from 1, and a number out of range yields an empty field or no position instead
 * of an error.
 */
#include "text/String_Utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace tq {
namespace {

const Delimiter_Set kPercent_Semicolon = Make_Delimiter_Set("%;");

// Text of length 3 with one delimiter at position 2; the end counts as one more.
TEST(Delimiter_Pos, Counts_The_End_As_One_More) {
  struct Case {
    int n;
    std::optional<size_t> pos;
  };
  // Numbers up to 0 give position 0, number 2 gives 4, which is the length plus one, and anything
  // higher gives no value.
  const Case cases[] = {
      {INT_MIN, 0}, {-1, 0}, {0, 0}, {1, 2}, {2, 4}, {3, std::nullopt}, {INT_MAX, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Delimiter_Pos(c.n, "a%b", kPercent_Semicolon), c.pos) << "n = " << c.n;
  EXPECT_EQ(Delimiter_Pos(1, "", kPercent_Semicolon), std::optional<size_t>(1));
  EXPECT_EQ(Delimiter_Pos(2, "", kPercent_Semicolon), std::nullopt);
}

TEST(Get_Token, Fields) {
  struct Case {
    std::string text;
    const char* fields[4];  // fields 1 to 4
  };
  // Neighbouring delimiters enclose an empty field: "%a%%bc%" has "", "a", "" and "bc" as its
  // first four.
  const Case cases[] = {
      {"a%b;c", {"a", "b", "c", ""}},
      {"%%", {"", "", "", ""}},
      {";x", {"", "x", "", ""}},
      {"", {"", "", "", ""}},
      {"x;", {"x", "", "", ""}},
      {"%a%%bc%", {"", "a", "", "bc"}},
      {"no delimiter", {"no delimiter", "", "", ""}},
      {"a%b%c%d%e", {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(Get_Token(n, c.text, kPercent_Semicolon), c.fields[n - 1])
          << "field " << n << " of \"" << c.text << '"';
    for (int n : {0, -1, INT_MIN})
      EXPECT_EQ(Get_Token(n, c.text, kPercent_Semicolon), "")
          << "field " << n << " of \"" << c.text << '"';
  }
}

// Any byte value can be a delimiter; nothing outside the set is one.
TEST(Get_Token, Any_Byte_As_Delimiter) {
  const Delimiter_Set set = Make_Delimiter_Set(std::string("\0\xFF", 2));
  // The literal is split after \xFF because the following 'c' would otherwise be read as another
  // hex digit.
  const std::string text = std::string(
      "a\0b\xFF"
      "c%d",
      7);
  EXPECT_EQ(Get_Token(1, text, set), "a");
  EXPECT_EQ(Get_Token(2, text, set), "b");
  EXPECT_EQ(Get_Token(3, text, set), "c%d");
  EXPECT_EQ(Get_Token(4, text, set), "");
  // With an empty set nothing separates, so field 1 is the whole text.
  EXPECT_EQ(Get_Token(1, "a;b", Make_Delimiter_Set("")), "a;b");
}

}  // namespace
}  // namespace tq
