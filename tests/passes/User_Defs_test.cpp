/*
 * Checks how definition lines, a name, "=" and a value, are replaced in a page, and how such lines
 * are gathered from the files a source includes. Definitions and pages are written as joined text,
 * made into lists by Lines and read back joined, so line ends show in the expected strings.
 * Apply_User_Defs runs first with no platform, then with one whose comparison ignores a byte.
 * Include_User_Defs runs on a Fake_Platform that holds the include files in memory.
 */
#include "passes/User_Defs.h"

#include <gtest/gtest.h>

#include "support/Fake_Platform.h"

namespace tq {
namespace {

Line_List Lines(const std::string& joined) {
  Line_List l;
  l.Set_From_Text(joined);
  return l;
}

struct Defs_Case {
  const char* name;
  const char* defs;  // joined definition lines
  const char* page;
  const char* result;
};

// Definitions run in order over the page as the earlier ones left it. With $a$=$ and then $$b$=B,
// the page x$a$$b$ becomes x$$b$ and then xB. A definition does not go back over what a later one
// inserts, so x$b$y stays when $b$ is defined first.
TEST(Apply_User_Defs, Rules) {
  const Defs_Case cases[] = {
      {"forward chaining", "$a$=x$b$y\r\n$b$=1\r\n", "[$a$]\r\n", "[x1y]\r\n"},
      {"no backward chaining", "$b$=1\r\n$a$=x$b$y\r\n", "[$a$]\r\n", "[x$b$y]\r\n"},
      {"first definition wins", "$a$=1\r\n$A$=2\r\n", "$a$ $A$\r\n", "1 1\r\n"},
      {"later duplicate replaces what came between", "$a$=1\r\n$b$=$a$\r\n$A$=2\r\n", "$b$\r\n",
       "1\r\n"},
      {"value holding its own name expands once", "$a$=[$a$]\r\n", "$a$\r\n", "[$a$]\r\n"},
      {"blank before = belongs to the name", "$a$ = 1\r\n", "$a$ x $a$\r\n", " 1x $a$\r\n"},
      {"empty value removes", "$a$=\r\n", "x$a$y\r\n", "xy\r\n"},
      {"= inside the value", "k=v=w\r\n", "k\r\n", "v=w\r\n"},
      {"single letters everywhere", "a=b\r\n", "<a href=A>\r\n", "<b href=b>\r\n"},
      {"lines without = and with an empty name", "no name\r\n=x\r\n\r\n", "no name =x\r\n",
       "no name =x\r\n"},
      {"Windows-1252 case", "$\xE4$=ae\r\n", "$\xC4$ $\xE4$\r\n", "ae ae\r\n"},
      {"0xF7 and 0xD7 differ", "\xF7=div\r\n", "\xD7\xF7\r\n",
       "\xD7"
       "div\r\n"},
      {"name formed across an inserted edge", "$a$=$\r\n$$b$=B\r\n", "x$a$$b$\r\n", "xB\r\n"},
      {"name joined by an empty value", "$x$=\r\nab=Z\r\n", "a$x$b\r\n", "Z\r\n"},
  };
  for (const auto& c : cases) {
    Line_List page = Lines(c.page);
    // Even with no platform, letter case follows the charset: \xC4 and \xE4 match one definition,
    // while \xD7 and \xF7 stay apart.
    Apply_User_Defs(Lines(c.defs), page, nullptr, kCharset_Windows_1252);
    EXPECT_EQ(page.Get_Joined_Text(), c.result) << c.name;
  }
}

// A locale whose comparison passes over "_", as some system comparisons pass over bytes:
// names of different lengths can be equal.
class Underscore_Blind_Platform : public testing::Fake_Platform {
 public:
  // Equality goes through Name_Key, so the two answers cannot disagree: $a_b$ and $ab$ share one
  // key.
  bool Names_Equal(std::string_view a, std::string_view b) override {
    std::string key_a, key_b;
    Name_Key(a, key_a);
    Name_Key(b, key_b);
    return key_a == key_b;
  }
  void Name_Key(std::string_view name, std::string& key) override {
    Platform::Name_Key(name, key);
    std::erase(key, '_');
  }
};

TEST(Apply_User_Defs, NamesEqualByThePlatformsRules) {
  // With $a_b$=1 first, the name $ab$ has 4 bytes, so 5 are skipped in that line and =1 is left.
  // With $ab$=1 first, $a_b$ skips 6 bytes, the whole line, and the value is empty.
  const Defs_Case cases[] = {
      {"same length, the platform's equality", "$a_b$=1\r\n$A_B$=2\r\n", "$a_b$ $A_B$\r\n",
       "1 1\r\n"},
      // The value follows the first definition's line after as many bytes as the name and "=".
      {"shorter name than the first", "$a_b$=1\r\n$ab$=2\r\n", "$ab$\r\n", "=1\r\n"},
      {"longer name than the first", "$ab$=1\r\n$a_b$=2\r\n", "$a_b$\r\n", "\r\n"},
      {"different names stay apart", "$a$=1\r\n$b$=2\r\n", "$a$$b$\r\n", "12\r\n"},
  };
  Underscore_Blind_Platform platform;
  for (const auto& c : cases) {
    Line_List page = Lines(c.page);
    Apply_User_Defs(Lines(c.defs), page, &platform, kCharset_Windows_1252);
    EXPECT_EQ(page.Get_Joined_Text(), c.result) << c.name;
  }
}

// The loop defines 1000 names 1000 times each. $n7$ gets 7 first and 999007 last, so the expected
// 7 shows that the first value holds.
TEST(Apply_User_Defs, MillionDefinitionsLookUpTheirFirstValueOnce) {
  std::string defs;
  for (int i = 0; i < 1000000; ++i)
    defs += "$n" + std::to_string(i % 1000) + "$=" + std::to_string(i) + "\r\n";
  Line_List page = Lines("$n7$ $N999$\r\n");
  Apply_User_Defs(Lines(defs), page, nullptr, kCharset_Windows_1252);
  EXPECT_EQ(page.Get_Joined_Text(), "7 999\r\n");
}

// A line whose file is found leaves the source, together with text before the directive, and an
// empty file counts as found. A missing file, no name or a folder keeps the line and costs one
// warning and one beep. a.txt is included twice, so its definition comes twice.
TEST(Include_User_Defs, CollectsInPageOrderAndWarnsForMissingFiles) {
  testing::Fake_Platform fake;
  fake.files["a.txt"].contents = "; comment\r\n$a$=1\r\n";
  fake.files["b.txt"].contents = "$b$=2\r\n";
  fake.files["empty.txt"].contents = "";
  fake.files["dir"].is_directory = true;
  Run_Context run(fake, kCharset_Windows_1252);
  Line_List source = Lines(
      "top\r\n%include_usr% missing.txt\r\n<p>%INCLUDE_USR% 'a.txt'\r\n%include_usr%\r\n"
      "%include_usr% dir\r\n%include_usr% empty.txt\r\n%include_usr% b.txt\r\n%include_usr% "
      "a.txt\r\nend\r\n");
  Line_List include, defs;
  Include_User_Defs(run, source, include, defs);
  EXPECT_EQ(source.Get_Joined_Text(),
            "top\r\n%include_usr% missing.txt\r\n%include_usr%\r\n%include_usr% dir\r\nend\r\n");
  EXPECT_EQ(defs.Get_Joined_Text(), "$a$=1\r\n$b$=2\r\n$a$=1\r\n");
  EXPECT_EQ(fake.err,
            ">>> (%include_usr%) Warning: include file <missing.txt> not found!\r\n"
            ">>> (%include_usr%) Warning: include file <> not found!\r\n"
            ">>> (%include_usr%) Warning: include file <dir> not found!\r\n");
  EXPECT_EQ(fake.beeps, 3);
  EXPECT_TRUE(run.has_warnings);
}

// With the mark kept, the first line begins with its three bytes and not with ";", so the comment
// line ends up among the definitions.
TEST(Include_User_Defs, ByteOrderMarkIsDroppedSoTheFirstLineCounts) {
  testing::Fake_Platform fake;
  fake.files["c.txt"].contents = "\xEF\xBB\xBF; comment\r\n$a$=1\r\n";
  fake.files["d.txt"].contents = "\xEF\xBB\xBF$b$=2\r\n";
  for (bool drop : {true, false}) {
    Run_Context run(fake, kCharset_Windows_1252);
    run.drop_byte_order_marks = drop;
    Line_List source = Lines("%include_usr% c.txt\r\n%include_usr% d.txt\r\n");
    Line_List include, defs;
    Include_User_Defs(run, source, include, defs);
    EXPECT_EQ(
        defs.Get_Joined_Text(),
        drop ? "$a$=1\r\n$b$=2\r\n" : "\xEF\xBB\xBF; comment\r\n$a$=1\r\n\xEF\xBB\xBF$b$=2\r\n");
    EXPECT_EQ(run.met_byte_order_mark, drop);
  }
}

}  // namespace
}  // namespace tq
