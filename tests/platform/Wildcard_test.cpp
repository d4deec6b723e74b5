#include "platform/Wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq {
namespace {

struct Wildcard_Case {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(Wildcard, Table) {
  const Wildcard_Case cases[] = {
      {"*.tq", "page.tq", true}, {"*.tq", "page.tqx", false},
      {"*", ".", true},          {"*", "", true},
      {"?", "", false},          {"p?ge", "page", true},
      {"P*", "page", false},     {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},  {"*a", "aaaa", true},
      {"a[b]", "a[b]", true},    {"a*", "*", false},
      {"*", "*", true},          {"**x", "abx", true},
      {"x", "x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wildcard_Match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// The names one listing gives, in the order the folder holds them, and what a search takes
// of them.
TEST(Folder_Matches, HandsOutMatchesInByteOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> listing;
    std::vector<std::string> handed_out;  // every name, first to last
  } cases[] = {
      {"*.txt", {"b.txt", "c.txt", "a.txt", "x.bin"}, {"a.txt", "b.txt", "c.txt"}},
      // "." and ".." are entries like any other, and sort before letters.
      {"*", {"page.tq", "..", "a", "."}, {".", "..", "a", "page.tq"}},
      {".*", {"b", ".hidden", "..", "."}, {".", "..", ".hidden"}},
      // Bytes compare unsigned: 0xE9 comes after "z", upper case before lower.
      {"?", {"\xE9", "z", "Z", "1"}, {"1", "Z", "z", "\xE9"}},
      {"?.txt", {"ab.txt", "b.txt", "c.bin"}, {"b.txt"}},  // the one match: a unique search
      {"none*", {"a", "b", "."}, {}},
      {"*", {}, {}},
      // Equal first names do not stop the order of the rest.
      {"*", {"d", "c", "b", "a", "e", "b"}, {"a", "b", "b", "c", "d", "e"}},
  };
  for (const auto& c : cases) {
    Folder_Matches matches(c.pattern);
    for (const std::string& name : c.listing) matches.Offer(name);
    std::vector<std::string> got;
    for (std::string name; matches.Next(name);) got.push_back(name);
    EXPECT_EQ(got, c.handed_out) << c.pattern;
  }
}

}  // namespace
}  // namespace tq
