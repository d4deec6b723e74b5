/*
 * Splits raw command lines into parameters without the program name and compares them with the
 * expected lists, including the length limit for unquoted text.
 */
#include "platform/Command_Line.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

struct Split_Case {
  const char* name;
  const char* raw;
  std::vector<std::string> params;
};

TEST(Split_Command_Line, Table) {
  // Quotes are removed and only decide whether separators count, so a"b c"d gives "ab cd". Empty
  // quotes standing alone give no parameter.
  const Split_Case cases[] = {
      {"program only", "tq.exe", {}},
      {"empty line", "", {}},
      {"two parameters", "tq.exe page Ann", {"page", "Ann"}},
      {"quoted program with spaces", "\"C:\\Program Files\\tq.exe\" page", {"page"}},
      {"quoted section inside", "tq a\"b c\"d", {"ab cd"}},
      {"quoted parameter with space", "tq \"my page\" x", {"my page", "x"}},
      {"tabs and controls separate",
       "tq\ta\x01"
       "b",
       {"a", "b"}},
      {"empty quotes skipped", "tq \"\" page", {"page"}},
      {"empty quotes then separators", "tq \"\"   \"\" x", {"x"}},
      {"unclosed quote runs to the end", "tq \"a b", {"a b"}},
      {"trailing separators", "tq a   ", {"a"}},
      {"quotes in the middle of a word", "tq x\"\"y", {"xy"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split_Command_Line(c.raw), c.params) << c.name;
}

TEST(Split_Command_Line, Unquoted_Parameter_Is_Cut_After_4096_Bytes) {
  // Together the two strings are 5000 bytes; the 904 past the limit start a parameter of their
  // own. At exactly 4096 bytes no empty parameter follows.
  const std::string a4096(4096, 'a'), b(904, 'b');
  EXPECT_EQ(Split_Command_Line("tq " + a4096 + b + " x"),
            (std::vector<std::string>{a4096, b, "x"}));
  EXPECT_EQ(Split_Command_Line("tq " + a4096 + " x"), (std::vector<std::string>{a4096, "x"}));
  // Inside quotes nothing is cut.
  EXPECT_EQ(Split_Command_Line("tq \"" + a4096 + b + "\""), (std::vector<std::string>{a4096 + b}));
}

}  // namespace
}  // namespace tq
