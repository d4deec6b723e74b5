#include "pipeline/Depfile.h"

#include <gtest/gtest.h>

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
      {"C:\\b\\site\\a.txt", "C:\\b", "site/a.txt"},
      {"C:\\c\\a.txt", "C:\\b\\.", "C:/c/a.txt"},
      {"\\\\server\\share\\a.txt", "C:\\b", "//server/share/a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dependency_Name(c.full, c.folder), c.name) << c.full;
}

// The text of a depfile that can be written.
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
}

TEST(Depfile_Text, EscapesWhatMakeAndNinjaTreatSpecially) {
  EXPECT_EQ(Text_Of("out\\my page#1.html", {"a$b#c d"}),
            "out/my\\ page\\#1.html: \\\r\n a$$b\\#c\\ d\r\na$$b\\#c\\ d:\r\n");
  EXPECT_EQ(Text_Of("t", {}), "t:\r\n");
}

}  // namespace
}  // namespace tq
