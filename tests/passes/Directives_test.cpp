#include "passes/Directives.h"

#include <gtest/gtest.h>

#include <string>

#include "passes/Strip_Comment_Lines.h"
#include "text/Line_List.h"

namespace tq {
namespace {

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

// Adding a directive is adding a row: every kind has one row, every name starts with "%" (the
// driver skips the directive passes on a page without one) and with its pass's prefix, and
// a line holding the name, in any letter case, is found as that directive.
TEST(Directive_Table, EveryRowPassesItsPrefilter) {
  for (size_t k = 0; k < static_cast<size_t>(Directive_Kind::kCount); ++k) {
    int rows = 0;
    for (const Directive_Row& row : kDirectives) rows += row.kind == static_cast<Directive_Kind>(k);
    EXPECT_EQ(rows, 1) << "kind " << k;
  }
  for (const Directive_Row& row : kDirectives) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(row.name.starts_with('%'));
    for (char c : row.name) EXPECT_FALSE(c >= 'A' && c <= 'Z');
    EXPECT_TRUE(row.name.starts_with(Directive_Prefix(row.pass)));
    EXPECT_FALSE(Directive_Prefix(row.pass).empty());
    EXPECT_EQ(Find_Directive("  " + Upper(row.name) + " file.txt", row.pass), row.kind);
    EXPECT_EQ(Directive_Name(row.kind), row.name);
  }
}

TEST(Directive_Table, FirstRowOfAPassDecides) {
  // A line holding both insertion forms is the pre form; a name of another pass is none.
  EXPECT_EQ(Find_Directive("%insert_file% %insert_file_aspre% x", Directive_Pass::kInsert_Files),
            Directive_Kind::kInsert_File_As_Pre);
  EXPECT_EQ(Find_Directive("%pushident% %popident%", Directive_Pass::kIndentation),
            Directive_Kind::kPush_Indent);
  EXPECT_EQ(Find_Directive("%insert_file% x", Directive_Pass::kReference_Tags), std::nullopt);
  EXPECT_EQ(Find_Directive("%insert_file x", Directive_Pass::kInsert_Files), std::nullopt);
}

// Every comment marker's first byte is among the bytes the comment sweep looks for: a line
// opening with any marker goes, after blanks too, and the same line inside a script block stays.
TEST(Comment_Markers, EveryMarkerPassesTheSweep) {
  for (std::string_view marker : kComment_Markers) {
    SCOPED_TRACE(std::string(marker));
    const std::string line = std::string(marker) + " note";
    Line_List lines;
    lines.Set_From_Text("a\r\n" + line + "\r\n \t" + line + "\r\n<script>\r\n" + line +
                        "\r\n</script>\r\nb\r\n");
    Strip_Comment_Lines(lines);
    EXPECT_EQ(lines.Get_Joined_Text(), "a\r\n<script>\r\n" + line + "\r\n</script>\r\nb\r\n");
    EXPECT_TRUE(Is_Comment_Line(line));
  }
}

}  // namespace
}  // namespace tq
