#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "support/Replace_Oracle.h"
#include "support/System_Case_Scope.h"
#include "support/Utf8_Oracle.h"
#include "text/Case_Fold.h"
#include "text/Text_Ops.h"

namespace tq {
namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char buf[8];
    std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    out += buf;
  }
  return out;
}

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
  for (const auto& c : cases)
    EXPECT_EQ(testing::Utf8_Sequence_Length(c.text, 0), c.length) << c.text;
  EXPECT_EQ(testing::Utf8_Sequence_Length("x\xC3\xA4", 1), 2u);
}

// The upper case of a UTF-8 text, byte by byte from its neighbours, against decoding the text
// into characters: every text of two bytes, and random texts of the bytes that matter.
TEST(Upper_Utf8, AgreesWithDecoding) {
  auto check = [](const std::string& text) {
    const std::string want = testing::Oracle_Upper_Utf8(text);
    ASSERT_EQ(Upper_Utf8(text), want) << Escaped(text);
    ASSERT_EQ(Upper_Locale(text, kCharset_Utf8), want) << Escaped(text);
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t k = 0; k < text.size(); ++k)
      ASSERT_EQ(static_cast<char>(Upper_Utf8_At(t, text.size(), k)), want[k])
          << Escaped(text) << " at " << k;
  };
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) check({static_cast<char>(a), static_cast<char>(b)});
  const std::string bytes =
      "aZz\xC3\xC5\xC4\xE4\xB8\xAD\x80\x84\x97\x9F\xA0\xA4\xB7\xBF\x93\xBE\xF0\x9F";
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text(std::uniform_int_distribution<size_t>(0, 12)(rng), ' ');
    for (char& c : text) c = bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)];
    check(text);
  }
}

// The engine folds a UTF-8 page's keys by one table that must hold every fold of the letters:
// each text is equal by it to its upper case (so texts equal ignoring case are equal by it).
TEST(Utf8_Fold_Cover, HoldsEveryFold) {
  auto covered = [](const std::string& text) {
    const std::string upper = Upper_Utf8(text);
    for (size_t k = 0; k < text.size(); ++k)
      if (kUtf8_Fold_Cover[static_cast<uint8_t>(text[k])] !=
          kUtf8_Fold_Cover[static_cast<uint8_t>(upper[k])])
        return false;
    return true;
  };
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      ASSERT_TRUE(covered({static_cast<char>(a), static_cast<char>(b)})) << a << " " << b;
  EXPECT_NE(kUtf8_Fold_Cover[0xE4], kUtf8_Fold_Cover[0xC4]);  // leads of other characters
  EXPECT_NE(kUtf8_Fold_Cover[0x97], kUtf8_Fold_Cover[0xB7]);
}

// Which searches of a UTF-8 page need its letters: those holding a C3 or C5 byte.
TEST(Needs_Utf8_Fold, Searches) {
  const struct {
    const char* search;
    bool needs;
  } cases[] = {
      {"$name$", false},
      {"$\xE4\xB8\xAD$", false},  // CJK
      {"$gr\xC3\xB6\xC3\x9F"
       "e$",
       true},
      {"\xC5\xB8", true},
      {"x\xC3", true},
      {"\xA4x", false},
      {"\xE4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Needs_Utf8_Fold(c.search), c.needs) << Escaped(c.search);
}

// Names compared ignoring case in a UTF-8 page: letters in their UTF-8 forms, other bytes exactly.
TEST(Equal_Ignoring_Case, Utf8Page) {
  struct Case {
    const char *a, *b;
    bool utf8, windows_1252;
  };
  const Case cases[] = {
      {"$gr\xC3\xB6\xC3\x9F"
       "e$",
       "$GR\xC3\x96\xC3\x9F"
       "E$",
       true, false},                          // ö and Ö
      {"\xC3\xBF", "\xC5\xB8", true, false},  // y diaeresis: another lead
      {"\xC5\xA1\xC5\x93\xC5\xBE", "\xC5\xA0\xC5\x92\xC5\xBD", true, false},
      {"\xC3\xB7", "\xC3\x97", false, false},         // division and multiplication signs
      {"\xE4\xB8\xAD", "\xC4\xB8\xAD", false, true},  // a CJK lead is no letter
      {"\xE4\xB8\xAD", "\xE4\xB8\x8D", false, false},
      {"\xE4", "\xC4", false, true},  // lone bytes compare exactly
      {"\xC3", "\xC5", false, false},
      {"x\xC3", "X\xC3", true, true},
      {"\xA4", "\x84", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Equal_Ignoring_Case(c.a, c.b, kCharset_Windows_1252), c.windows_1252) << Escaped(c.a);
    EXPECT_EQ(Equal_Ignoring_Case(c.a, c.b, kCharset_Utf8), c.utf8) << Escaped(c.a);
  }
}

// What --charset=auto and --strict take for UTF-8: every form the standard allows, and none of
// the others, wherever they stand against the 64-byte steps over ASCII.
TEST(Is_Valid_Utf8, FormsAndTheirPlaces) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC3\xA4 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},  // two to four bytes
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80", true},  // edges
      {"\xC0\x80", false},                                                             // overlong
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE4", false},  // cut short
      {"\xE4\xB8", false},
      {"\x80", false},     // a lone continuation byte
      {"K\xF6ln", false},  // Windows-1252
      {"\xE4\xB8\x41", false},
  };
  for (const auto& c : cases)
    for (size_t before : {size_t{0}, size_t{63}, size_t{64}, size_t{100}}) {
      const std::string text = std::string(before, 'a') + c.text + std::string(before % 7, 'z');
      EXPECT_EQ(Is_Valid_Utf8(text), c.valid) << Escaped(c.text) << " after " << before;
    }
  // The first character whose first byte is one of the leads asked about.
  size_t at = 0;
  EXPECT_TRUE(
      Is_Valid_Utf8(std::string(70, 'a') + "\xC3\xA9\xE4\xB8\xAD\xC4\x8D", "\xC4\xE4", &at));
  EXPECT_EQ(at, 72u);
  EXPECT_TRUE(Is_Valid_Utf8("\xC3\xA9 only", "\xC4\xE4", &at));
  EXPECT_EQ(at, std::string::npos);
  EXPECT_FALSE(Holds_High_Byte(std::string(100, 'a')));
  EXPECT_TRUE(Holds_High_Byte(std::string(100, 'a') + "\x80"));
}

}  // namespace
}  // namespace tq
