#include "text/Line_Scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tq {
namespace {

// Both finders against a plain search, on texts around the 64-byte blocks, with the
// questions in increasing order and jumping back (a pass that looks ahead and returns).
TEST(Line_Scan, Finders_Match_A_Plain_Search) {
  std::mt19937 rng(5);
  const std::string alphabet = "ab \t\n\r;/r";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 300, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    auto plain_lf = [&](size_t from) {
      const size_t p = text.find('\n', from);
      return p == std::string::npos ? text.size() : p;
    };
    auto plain_start = [&](size_t from) {
      for (size_t p = from; p < text.size(); ++p)
        if ((p == 0 || text[p - 1] == '\n') && (static_cast<uint8_t>(text[p]) <= 32 ||
                                                text[p] == ';' || text[p] == '/' || text[p] == 'r'))
          return p;
      return text.size();
    };
    Byte_Finder lf(text.data(), text.size(), '\n');
    Line_Start_Finder starts(text.data(), text.size(), ";/r", 3);
    size_t from = 0;
    for (int q = 0; q < 40 && from < text.size(); ++q) {
      ASSERT_EQ(lf.Next(from), plain_lf(from)) << "round " << round << " from " << from;
      // The line-start finder is asked at line starts only.
      const size_t line = from == 0 ? 0 : std::min(plain_lf(from) + 1, text.size());
      ASSERT_EQ(starts.Next(line), plain_start(line)) << "round " << round << " line " << line;
      from = rng() % 4 == 0 ? from / 2 : from + 1 + rng() % 80;
    }
  }
}

}  // namespace
}  // namespace tq
