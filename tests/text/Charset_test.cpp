#include "text/Charset.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

// Every charset is found by each of its names in any letter case, by its mark and by each of its
// declarations; the default one has neither mark nor declaration, and no two share a name.
TEST(Charset_Table, EveryCharsetIsFoundByItsNamesMarkAndDeclarations) {
  EXPECT_EQ(kCharsets[0], &kCharset_Windows_1252);
  EXPECT_TRUE(kCharset_Windows_1252.byte_order_mark.empty());
  EXPECT_TRUE(kCharset_Windows_1252.declarations[0].empty());
  for (const Charset* charset : kCharsets) {
    SCOPED_TRACE(std::string(charset->Name()));
    ASSERT_NE(charset->case_table, nullptr);
    for (std::string_view name : charset->names) {
      if (name.empty()) continue;
      std::string upper(name);
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      EXPECT_EQ(Charset_Named(name), charset);
      EXPECT_EQ(Charset_Named(upper), charset);
    }
    if (!charset->byte_order_mark.empty()) {
      EXPECT_EQ(Charset_Of_Mark(std::string(charset->byte_order_mark) + "text"), charset);
    }
    for (std::string_view word : charset->declarations) {
      if (!word.empty()) {
        EXPECT_EQ(Declared_Charset("<meta charset=\"" + std::string(word) + "\">"), charset);
      }
    }
    EXPECT_EQ(&Charset_Of_Version_Form(charset->version_form), charset);
  }
  EXPECT_EQ(Charset_Named("latin1"), nullptr);
  EXPECT_EQ(Charset_Named("utf-8 "), nullptr);
  EXPECT_EQ(Charset_Named(""), nullptr);
  EXPECT_EQ(Charset_Of_Mark("\xEF\xBB"), nullptr);
  EXPECT_EQ(Charset_Of_Mark("text\xEF\xBB\xBF"), nullptr);
}

TEST(Declared_Charset, Forms) {
  const struct {
    const char* text;
    bool utf8;
  } cases[] = {
      {"<meta charset=\"utf-8\">", true},
      {"<meta charset='UTF8'>", true},
      {"content=\"text/html; CharSet=Utf-8\"", true},
      {"charset=utf-8", true},
      {"x=1 charset=utf-8", true},
      {"charset=windows-1252 charset=utf-8", true},
      {"<meta charset=\"iso-8859-1\">", false},
      {"charset=windows-1252", false},
      {"charset = utf-8", false},
      {"charset=\"\"utf-8", false},
      {"charset=utf", false},
      {"charset", false},
      {"=utf-8", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Declared_Charset(c.text), c.utf8 ? &kCharset_Utf8 : nullptr) << c.text;
}

// The case rules each charset carries: Windows-1252 folds its letters by the system's table, a
// UTF-8 page folds the ASCII letters and the UTF-8 forms of those letters, never a lone byte.
TEST(Charset_Case_Rules, UpperTextAndComparison) {
  const struct {
    const Charset* charset;
    const char* text;
    const char* upper;
  } cases[] = {
      {&kCharset_Windows_1252,
       "gr\xF6\xDF"
       "e \xE4",
       "GR\xD6\xDF"
       "E \xC4"},
      {&kCharset_Utf8,
       "gr\xC3\xB6\xC3\x9F"
       "e \xE4",
       "GR\xC3\x96\xC3\x9F"
       "E \xE4"},
      {&kCharset_Utf8, "\xC3\xBF", "\xC5\xB8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset->Name()) + " " + c.text);
    EXPECT_EQ(Upper_Text(c.text, *c.charset), c.upper);
    EXPECT_TRUE(Equal_Ignoring_Case(c.text, c.upper, *c.charset));
  }
  EXPECT_TRUE(Needs_Letter_Fold("\xC3\xA4", kCharset_Utf8));
  EXPECT_FALSE(Needs_Letter_Fold("\xC3\xA4", kCharset_Windows_1252));
  EXPECT_FALSE(Needs_Letter_Fold("abc", kCharset_Utf8));
}

}  // namespace
}  // namespace tq
