#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

TEST(Utf8_Sequence_Length, ValidAndInvalidSequences) {
  const struct {
    std::string text;
    size_t length;
  } cases[] = {
      {"a", 1},
      {"\xC3\xA4", 2},
      {"\xC2\x80", 2},
      {"\xC1\xBF", 0},  // overlong
      {"\xC0\x80", 0},
      {"\xC3", 0},  // cut short at the end
      {"\xC3"
       "a",
       0},  // no continuation byte
      {"\xE4\xB8\xAD", 3},
      {"\xE0\xA0\x80", 3},
      {"\xE0\x9F\xBF", 0},  // overlong
      {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0},  // a surrogate
      {"\xEF\xBF\xBF", 3},
      {"\xE4\xB8", 0},
      {"\xE4\xB8"
       "a",
       0},
      {"\xF0\x90\x80\x80", 4},
      {"\xF0\x8F\xBF\xBF", 0},  // overlong
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\x80", 0},
      {"\xFF", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8_Sequence_Length(c.text, 0), c.length) << c.text;
  EXPECT_EQ(Utf8_Sequence_Length("x\xC3\xA4", 1), 2u);
}

TEST(Declares_Utf8, Forms) {
  const struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"<meta charset=\"utf-8\">", true},
      {"<meta charset='UTF8'>", true},
      {"content=\"text/html; CharSet=Utf-8\"", true},
      {"charset=utf-8", true},
      {"x=1 charset=utf-8", true},
      {"<meta charset=\"iso-8859-1\">", false},
      {"charset = utf-8", false},
      {"charset=\"\"utf-8", false},
      {"charset=utf", false},
      {"charset", false},
      {"=utf-8", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Declares_Utf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace tq
