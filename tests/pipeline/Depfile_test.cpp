#include "pipeline/Depfile.h"

#include <gtest/gtest.h>

#include "support/Fake_Platform.h"

namespace tq {
namespace {

TEST(Dependency_Name, Table) {
  const struct {
    const char* full;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/b/site/index.tq", "/b", "site/index.tq"},
      {"/b/site/index.tq", "/b/", "site/index.tq"},
      {"/b/./site/./parts/../index.tq", "/b/.", "site/index.tq"},
      {"/b/site/x/../../y.txt", "/b", "y.txt"},
      {"/c/page.tq", "/b", "/c/page.tq"},
      {"/b/../c/page.tq", "/b", "/c/page.tq"},
      {"/bc/page.tq", "/b", "/bc/page.tq"},  // a folder whose name only starts alike
      {"/../x", "/", "x"},                   // nothing above the root
      {"/b//double//slash", "/b", "double/slash"},
      {"/b/a\\b.txt", "/b", "a\\b.txt"},     // from the root a backslash is part of a name
      {"/b/~x/a.txt", "/b", "/b/~x/a.txt"},  // make would read "~x" as a home folder
      {"/b/~", "/b", "/b/~"},                // even written "./~"
      {"/b/.IGNORE", "/b", "/b/.IGNORE"},    // and this as a special target
      {"/b/.IGNORE/a", "/b", ".IGNORE/a"},   // a folder of that name is no target
      {"/b/x/~a", "/b", "x/~a"},             // "~" only counts at the start
      {"C:\\b\\site\\a.txt", "C:\\b", "site/a.txt"},
      {"C:\\c\\a.txt", "C:\\b\\.", "C:/c/a.txt"},
      {"\\\\server\\share\\a.txt", "C:\\b", "//server/share/a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dependency_Name(c.full, c.folder), c.name) << c.full;
}

// Each name once, whatever its spelling; the source first, the others in byte order.
TEST(Depfile_Names, MergedAndOrdered) {
  const std::vector<std::string> met = {"/w/site/page.tq", "/w/site/z.txt",  "/w/site//a.txt",
                                        "/w/site/./z.txt", "/w/other/b.txt", "/w/site/a.txt"};
  EXPECT_EQ(Depfile_Names(met, "/w", true),
            (std::vector<std::string>{"site/page.tq", "other/b.txt", "site/a.txt", "site/z.txt"}));
  // A page from standard input has no source among them: every name is sorted.
  EXPECT_EQ(Depfile_Names(met, "/w", false),
            (std::vector<std::string>{"other/b.txt", "site/a.txt", "site/page.tq", "site/z.txt"}));
  EXPECT_TRUE(Depfile_Names({}, "/w", true).empty());
}

std::string Text_Of(const std::string& target, const std::vector<std::string>& names) {
  std::string text, error;
  EXPECT_TRUE(Depfile_Text(target, names, text, error)) << error;
  return text;
}

TEST(Depfile_Text, OneRuleAndAnEmptyRuleForEachName) {
  EXPECT_EQ(Text_Of("out/index.html", {"site/index.tq", "site/parts/a b.txt"}),
            "out/index.html: \\\r\n"
            " site/index.tq \\\r\n"
            " site/parts/a\\ b.txt\r\n"
            "site/index.tq:\r\n"
            "site/parts/a\\ b.txt:\r\n");
  EXPECT_EQ(Text_Of("t", {}), "t:\r\n");
  EXPECT_EQ(Text_Of("out\\my page#1.html", {}), "out/my\\ page\\#1.html:\r\n");
}

// Each name, as the rule's name and as its empty rule, in the form make and ninja both read
// back as the name (measured with GNU make 4.3 and ninja 1.11).
TEST(Depfile_Text, WritesEachNameInTheFormBothToolsRead) {
  const struct {
    const char* name;
    const char* listed;    // in the rule's names
    const char* own_rule;  // the empty rule
  } cases[] = {
      {"a b", "a\\ b", "a\\ b:"},
      {"a   b", "a\\ \\ \\ b", "a\\ \\ \\ b:"},
      {" a", "\\ a", "\\ a:"},
      {"#a#", "\\#a\\#", "\\#a\\#:"},
      {"a$b$$", "a$$b$$$$", "a$$b$$$$:"},
      {"a$(b)c", "a$$(b)c", "a$$(b)c:"},
      {"C:/a:b", "C\\:/a\\:b", "C\\:/a\\:b:"},
      {"a%b", "a%b", "a\\%b:"},  // bare "%" in the empty rule would make it a pattern
      {"a(b", "a(b", "a(b:"},
      {"(b)", "(b)", "(b):"},  // no archive without a name before "("
      {"a()", "a()", "a():"},  // nor without a member
      {"a]b[", "a]b[", "a]b[:"},
      {"a\\b\\\\c", "a\\b\\\\c", "a\\b\\\\c:"},  // other backslashes stay as they are
      {"a\\%b", "a\\%b", "a\\\\%b:"},
      {"!+,-.@_{}~", "!+,-.@_{}~", "!+,-.@_{}~:"},
      {"x/~a", "x/~a", "x/~a:"},
      {"-a", "-a", "-a:"},
      {".a", ".a", ".a:"},
      {"\x80\xC3\xA9\xFF", "\x80\xC3\xA9\xFF", "\x80\xC3\xA9\xFF:"},
      // ninja ends a name at these, make reads them as they are.
      {"a\"b'c<d>e^f`g", "a\"b'c<d>e^f`g", "a\"b'c<d>e^f`g:"},
      {"a*b?c", "a*b?c", "a*b?c:"},
      {"a&b", "a&b", "a&b:"},
      {"a&", "a&", "a& :"},  // make reads "&:" as grouped targets
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text_Of("t", {c.name}),
              std::string("t: \\\r\n ") + c.listed + "\r\n" + c.own_rule + "\r\n")
        << c.name;
  }
  // The target is a rule's target too.
  EXPECT_EQ(Text_Of("o%1&", {}), "o\\%1& :\r\n");
}

TEST(Depfile_Text, RefusesWhatEitherToolWouldReadAsSomethingElse) {
  const struct {
    const char* name;
    const char* why;  // the end of the message, the character named
  } cases[] = {
      {"a=b", "make would read its \"=\" (byte 0x3D) as setting a variable."},
      {"a;b", "make would read its \";\" (byte 0x3B) as the start of a recipe."},
      {"a|b", "make would read its \"|\" (byte 0x7C) as the start of order-only names."},
      {"a\nb", "make and ninja would end the name or the rule at its byte 0x0A."},
      {"a\rb", "make and ninja would end the name or the rule at its byte 0x0D."},
      {"a\tb", "make and ninja would end the name or the rule at its byte 0x09."},
      {"a\x01", "make and ninja would end the name or the rule at its byte 0x01."},
      {"a\x7F", "make and ninja would end the name or the rule at its byte 0x7F."},
      {"a\\ b",
       "make and ninja read a \"\\\" (byte 0x5C) before a space, \"#\", \":\" or \"$\" or at "
       "the end of a name differently."},
      {"a\\\\#b",
       "make and ninja read a \"\\\" (byte 0x5C) before a space, \"#\", \":\" or "
       "\"$\" or at the end of a name differently."},
      {"a\\:b",
       "make and ninja read a \"\\\" (byte 0x5C) before a space, \"#\", \":\" or "
       "\"$\" or at the end of a name differently."},
      {"a\\$b",
       "make and ninja read a \"\\\" (byte 0x5C) before a space, \"#\", \":\" or "
       "\"$\" or at the end of a name differently."},
      {"a\\",
       "make and ninja read a \"\\\" (byte 0x5C) before a space, \"#\", \":\" or \"$\" "
       "or at the end of a name differently."},
      {"a ", "make would drop its \" \" (byte 0x20) at the end."},
      {"a:", "ninja would read its \":\" (byte 0x3A) at the end as the rule's colon."},
      {"a[b]c", "make would read its \"[\" (byte 0x5B) as the start of a wildcard."},
      {"lib(member)", "make would read its \"(\" (byte 0x28) as naming an archive member."},
      {"a$(b)", "make would read its \"(\" (byte 0x28) as naming an archive member."},
      {"~", "make would read its leading \"~\" (byte 0x7E) as a home folder."},
      {"~x", "make would read its leading \"~\" (byte 0x7E) as a home folder."},
      {"./~/x", "make would read its leading \"~\" (byte 0x7E) as a home folder."},
      {".SECONDEXPANSION", "make would read it as a special target."},
      {"./.IGNORE", "make would read it as a special target."},
  };
  for (const auto& c : cases) {
    std::string text = "unchanged", error;
    EXPECT_FALSE(Depfile_Text("t", {"ok.txt", c.name}, text, error)) << c.name;
    EXPECT_EQ(error, "The depfile cannot name \"" + std::string(c.name) + "\": " + c.why);
    EXPECT_EQ(text, "unchanged");
    // A target's backslashes are separators, written as forward slashes.
    if (std::string(c.name).find('\\') != std::string::npos) continue;
    EXPECT_FALSE(Depfile_Text(c.name, {}, text, error)) << c.name;
    EXPECT_EQ(error,
              "The depfile cannot name the target \"" + std::string(c.name) + "\": " + c.why);
  }
}

TEST(Ninja_Pieces, TheRunsBetweenTheCharactersNinjaEndsANameAt) {
  EXPECT_TRUE(Ninja_Pieces("a b#$%.txt").empty());
  EXPECT_EQ(Ninja_Pieces("p/a&b.txt"), (std::vector<std::string>{"p/a", "b.txt"}));
  EXPECT_EQ(Ninja_Pieces("\"a*?b'"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Ninja_Pieces("<>^`"), std::vector<std::string>{});
}

TEST(Check_Ninja_Pieces, RefusesANameNinjaWouldReadAsOneThatExists) {
  testing::Fake_Platform fake;
  fake.files["/b/p/a"].contents = "";
  std::string error;
  EXPECT_TRUE(Check_Ninja_Pieces(fake, "/b", {"q/a&b.txt", "p/x'y"}, error));
  EXPECT_FALSE(Check_Ninja_Pieces(fake, "/b", {"q/x", "p/a&b.txt"}, error));
  EXPECT_EQ(error,
            "The depfile cannot name \"p/a&b.txt\": ninja would read its \"&\" (byte 0x26) as the "
            "end of a name, and \"p/a\", a name it would read, exists.");
  EXPECT_FALSE(Check_Ninja_Pieces(fake, "/c", {"/b/p/a<"}, error));  // a full name as it is
}

}  // namespace
}  // namespace tq
