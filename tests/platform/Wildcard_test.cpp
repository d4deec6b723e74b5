#include "platform/Wildcard.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

struct Wildcard_Case {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(Wildcard, Table) {
  const Wildcard_Case cases[] = {
      {"*.tq", "page.tq", true},   {"*.tq", "page.tqx", false}, {"*", ".", true},
      {"*", "", true},             {"?", "", false},            {"p?ge", "page", true},
      {"P*", "page", false},       {"a*b*c", "aXbYc", true},    {"a*b*c", "aXbY", false},
      {"*a", "aaaa", true},        {"a[b]", "a[b]", true},      {"a*", "*", false},
      {"*", "*", true},            {"**x", "abx", true},        {"x", "x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wildcard_Match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

}  // namespace
}  // namespace tq
