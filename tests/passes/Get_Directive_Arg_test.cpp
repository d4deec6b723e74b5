/*
 * Checks how the argument of a directive line is cut out and how its quotes are removed. One table
 * of lines serves two tests, once as written and once with the other kind of quote, while
 * Strip_Quote_Pair is also tried alone.
 */
#include "passes/Get_Directive_Arg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tq {
namespace {

struct Arg_Case {
  const char* line;
  const char* arg;
};

// The third field of the whole line, trimmed, one pair of matching quotes removed.
const Arg_Case kArg_Cases[] = {
    {"%include_usr% defs.txt", "defs.txt"},
    {"%INCLUDE_USR% Defs.TXT", "Defs.TXT"},
    {"%insert_file%'my page.txt'", "my page.txt"},
    {"  %insert_file%  'a.txt'  ", "a.txt"},
    {"%insert_file%' a '", " a "},
    {"%insert_file% a.txt % rest", "a.txt"},
    {"%insert_file% a.txt;rest", "a.txt"},
    {"%insert_file% a.txt rest", "a.txt rest"},
    {"<p>%insert_file% a.txt</p>", "a.txt</p>"},
    {"x;y %insert_file% a.txt", "insert_file"},
    {"%insert_file%", ""},
    {"%insert_file_aspre a.txt", ""},
    {"%insert_file_aspre% a.txt", "a.txt"},
    {"%insert_file_aspre;a.txt", "a.txt"},
    {"%insert_file%'a.txt", "'a.txt"},
    {"%insert_file%'", ""},
    {"%insert_file%''", ""},
    {"%insert_file%'a'b'", "a'b"},
    {"%insert_file%'a;b.txt'", "'a"},
    {"%ident% +2", "+2"},
    {"%ident%\t+2\t", "+2"},
    {"%x%'a' ", "a"},
    {"", ""},
};

// Both % and ; separate fields, wherever they stand: "x;y %insert_file% a.txt" splits into "x", "y
// " and "insert_file", so the directive's own name comes out. Splitting comes before the quotes
// are looked at, which is why 'a;b.txt' yields only 'a with its apostrophe.
TEST(Get_Directive_Arg, Table) {
  for (const auto& c : kArg_Cases)
    EXPECT_EQ(Get_Directive_Arg(c.line), c.arg) << '"' << c.line << '"';
}

// Double quotes behave exactly like apostrophes.
TEST(Get_Directive_Arg, Double_Quotes_Like_Apostrophes) {
  for (const auto& c : kArg_Cases) {
    std::string line = c.line, arg = c.arg;
    std::replace(line.begin(), line.end(), '\'', '"');
    std::replace(arg.begin(), arg.end(), '\'', '"');
    EXPECT_EQ(Get_Directive_Arg(line), arg) << line;
  }
}

// Just one pair goes, so ''a'' keeps its inner quotes, while a lone double quote gives an empty
// text.
TEST(Strip_Quote_Pair, Only_A_Matching_Pair) {
  const Arg_Case cases[] = {
      {"'a\"", "'a\""}, {"\"a'", "\"a'"}, {"a'", "a'"}, {"\"", ""}, {"\"\"", ""},
      {"''a''", "'a'"}, {"' '", " "},     {"", ""},     {"a", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Strip_Quote_Pair(c.line), c.arg) << '"' << c.line << '"';
}

}  // namespace
}  // namespace tq
