#include "text/Pattern_Finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "support/System_Case_Scope.h"
#include "text/Case_Fold.h"

namespace tq {
namespace {

using Fold = Pattern_Finder::Fold;

uint8_t Folded(char c, Fold fold) {
  const auto b = static_cast<uint8_t>(c);
  return fold == Fold::kCase         ? System_Case().upper[b]
         : fold == Fold::kAscii_Case ? kLower_Ascii[b]
                                     : b;
}

// The leftmost occurrence wholly in text[from, end), byte by byte.
size_t Naive_Find(const std::string& text, const std::string& pattern, size_t from, Fold fold) {
  for (size_t i = from; i + pattern.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < pattern.size() && Folded(text[i + j], fold) == Folded(pattern[j], fold)) ++j;
    if (j == pattern.size()) return i;
  }
  return Pattern_Finder::kNone;
}

TEST(Pattern_Finder, Table) {
  struct Case {
    const char* name;
    std::string text, pattern;
    Fold fold;
    size_t from, pos;
  };
  constexpr size_t kNone = Pattern_Finder::kNone;
  const std::string long_pattern = std::string(40, 'a') + "b";  // past the inline room
  const Case cases[] = {
      {"exact", "xxabc", "abc", Fold::kExact, 0, 2},
      {"exact misses case", "xxABC", "abc", Fold::kExact, 0, kNone},
      {"self-overlap: restarts inside a partial match", "aabaabaaab", "aaab", Fold::kExact, 0, 6},
      {"from skips an earlier match", "abab", "ab", Fold::kExact, 1, 2},
      {"from past the end", "abc", "c", Fold::kExact, 9, kNone},
      {"pattern longer than text", "ab", "abc", Fold::kExact, 0, kNone},
      {"match at the very end", "xyzab", "ab", Fold::kExact, 0, 3},
      {"1252 folds umlauts", "x\xC4y", "\xE4Y", Fold::kCase, 0, 1},
      {"1252 folds 0xFF to 0x9F", "\x9F", "\xFF", Fold::kCase, 0, 0},
      {"A-Z only: umlauts stay", "\xC4", "\xE4", Fold::kAscii_Case, 0, kNone},
      {"A-Z only: capitals fold", "x%IDENT%", "%ident%", Fold::kAscii_Case, 0, 1},
      {"long pattern", std::string(100, 'a') + "b", long_pattern, Fold::kExact, 0, 60},
      {"long pattern misses", std::string(100, 'a'), long_pattern, Fold::kExact, 0, kNone},
  };
  for (const auto& c : cases) {
    Pattern_Finder finder;
    finder.Reset(c.pattern, c.fold, kCharset_Windows_1252);
    EXPECT_EQ(finder.Find(c.text.data(), c.text.size(), c.from), c.pos) << c.name;
  }
}

// Every fold, short and long patterns over a small alphabet (many partial matches, every
// spelling of a letter) and every start, against the byte-by-byte search.
void Check_Against_Naive(uint32_t seed, const std::string& alphabet) {
  std::mt19937 rng(seed);
  auto random_text = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_text(rng() % 80);
    const std::string pattern = random_text(1 + rng() % (round % 10 == 0 ? 40 : 5));
    const Fold fold = static_cast<Fold>(round % 3);
    Pattern_Finder finder;
    finder.Reset(pattern, fold, kCharset_Windows_1252);
    for (size_t from = 0; from <= text.size(); ++from)
      ASSERT_EQ(finder.Find(text.data(), text.size(), from), Naive_Find(text, pattern, from, fold))
          << "text " << text << " pattern " << pattern << " fold " << round % 3 << " from " << from;
  }
}

TEST(Pattern_Finder, AgreesWithTheNaiveSearch) { Check_Against_Naive(7, "aAb\xE4\xC4"); }

// The system's case table may fold other bytes, some in threes or more (classes of three, four
// and six here), and then the first byte is found by every spelling of it.
TEST(Pattern_Finder, AgreesWithTheNaiveSearchUnderOtherCaseTables) {
  {
    const testing::System_Case_Scope scope(testing::Made_Up_Pairs());
    Check_Against_Naive(8, "baA$#\xC4\xE4");
  }
  const testing::System_Case_Scope scope(testing::Made_Up_Threes());
  Check_Against_Naive(9, "baA\xAA\xC4\xE4\xC5\xE5");
  Check_Against_Naive(10, "123456a7");
}

}  // namespace
}  // namespace tq
