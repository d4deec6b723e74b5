/*
 * Checks a multi-key matcher against slow references that are easy to trust by reading. Seeded
 * random keys and texts go through a byte-by-byte comparison or a map look-up to get the expected
 * pairs of end and key, then through the automaton's scan, and the two lists are compared after
 * sorting. The scan is repeated with several dense sizes and piece lengths, since neither may
 * change the matches. Further tests cover key look-up, renumbered keys, stopping early, and the
 * search for bytes that occur in no key.
 */
#include "text/replace/Aho_Corasick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/Case_Fold.h"

namespace tq {
namespace {

using Match = std::pair<size_t, uint32_t>;  // (end, key)

// Tries every key at every end offset. Ends are exclusive: "bc" in "xxabc" is reported at 5.
// Matches at one end come out by key number, not by length, so callers sort before comparing.
std::vector<Match> Brute_Force(const std::string& text, const std::vector<std::string>& keys,
                               bool fold) {
  std::vector<Match> out;
  for (size_t end = 1; end <= text.size(); ++end)
    for (uint32_t k = 0; k < keys.size(); ++k) {
      const std::string& key = keys[k];
      if (key.size() > end) continue;
      bool ok = true;
      for (size_t j = 0; ok && j < key.size(); ++j) {
        const char a = text[end - key.size() + j], b = key[j];
        ok = fold ? Upper_System(a) == Upper_System(b) : a == b;
      }
      if (ok) out.push_back({end, k});
    }
  return out;
}

// Scans in pieces of `piece` bytes, carrying the state, as the engine scans regions of blocks.
std::vector<Match> Scan_All(const Aho_Corasick& ac, const std::string& text, size_t piece) {
  std::vector<Match> out;
  // Set once, outside the loop: with pieces of one byte, the key "ab" is found only if the state
  // left by 'a' reaches the next call.
  uint32_t state = Aho_Corasick::kStart;
  for (size_t pos = 0; pos < text.size(); pos += piece)
    ac.Scan(text.data(), pos, std::min(text.size(), pos + piece), state,
            [&](size_t end, uint32_t k) {
              out.push_back({end, k});
              // False lets the scan go on; true would end it at this match.
              return false;
            });
  return out;
}

TEST(Aho_Corasick, Random_Against_Brute_Force) {
  std::mt19937 rng(7);
  // Needs n of at least 1, because n - 1 would wrap around at 0.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::string alphabets[] = {"ab", "aAb$", "a\xE4\xC4\xFF\x9F", "abcdefgh"};
  for (int round = 0; round < 400; ++round) {
    const std::string& alpha = alphabets[pick(std::size(alphabets))];
    const bool fold = pick(2) == 0;
    std::vector<std::string> keys;
    for (size_t i = 0, n = 1 + pick(12); i < n; ++i) {
      std::string key;
      for (size_t j = 0, len = 1 + pick(5); j < len; ++j) key += alpha[pick(alpha.size())];
      // Keys that are equal under this round's comparison are dropped, such as "ab" and "AB" when
      // folding. Both would match at the same end with the same length, and the strict length
      // check below would fail.
      bool duplicate = false;
      for (const std::string& other : keys) {
        bool same = other.size() == key.size();
        for (size_t j = 0; same && j < key.size(); ++j)
          same = fold ? Upper_System(other[j]) == Upper_System(key[j]) : other[j] == key[j];
        duplicate |= same;
      }
      if (!duplicate) keys.push_back(key);
    }
    // The text may be empty. No alphabet holds 'z', so it breaks up the runs of key bytes.
    std::string text;
    for (size_t i = 0, n = pick(200); i < n; ++i)
      text += pick(6) == 0 ? 'z' : alpha[pick(alpha.size())];
    // The views point into the strings of keys, so keys must stay unchanged from here on.
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    std::vector<Match> want = Brute_Force(text, keys, fold);
    std::sort(want.begin(), want.end());
    for (size_t dense : {size_t{0}, size_t{40}, Aho_Corasick::kDefault_Dense_Entries}) {
      const Aho_Corasick ac(views, fold, dense);
      for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
        std::vector<Match> got = Scan_All(ac, text, piece);
        // In order of end, and at one end each key once, by decreasing length.
        for (size_t i = 1; i < got.size(); ++i) {
          ASSERT_LE(got[i - 1].first, got[i].first) << "round " << round;
          // With keys "b" and "ab" on the text "ab", both end at 2 and "ab" has to be reported
          // first.
          if (got[i].first == got[i - 1].first) {
            ASSERT_GT(keys[got[i - 1].second].size(), keys[got[i].second].size())
                << "round " << round << " end " << got[i].first;
          }
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "round " << round << " dense " << dense << " piece " << piece;
      }
    }
    const Aho_Corasick ac(views, fold);
    // A barrier is a byte that equals no byte of any key, compared with folding when the automaton
    // folds.
    for (int b = 0; b < 256; ++b) {
      bool held = false;
      for (const std::string& k : keys)
        for (char c : k)
          held |= fold ? Upper_System(c) == Upper_System(static_cast<char>(b))
                       : c == static_cast<char>(b);
      EXPECT_EQ(ac.Is_Barrier(static_cast<uint8_t>(b)), !held) << "byte " << b;
    }
  }
}

// Automata of thousands of nodes, whose failure links take two or four bytes, and keys too long
// for a one-byte length, against a set of the keys looked up at every end position.
TEST(Aho_Corasick, Large_Automata_Against_Key_Set) {
  struct Shape {
    size_t keys, min_length, max_length;
  };
  std::mt19937 rng(11);
  for (const Shape& shape : {Shape{3000, 2, 7}, Shape{40000, 6, 11}, Shape{40, 250, 300}}) {
    std::vector<std::string> keys;
    std::map<std::string, uint32_t> index;
    while (keys.size() < shape.keys) {
      std::string key(shape.min_length + rng() % (shape.max_length - shape.min_length + 1), 'a');
      for (char& c : key) c = "abcd"[rng() % 4];
      // A key drawn twice is not inserted again, so each number in the index stays the key's
      // position in the list.
      if (index.emplace(key, static_cast<uint32_t>(keys.size())).second) keys.push_back(key);
    }
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "abcdz"[rng() % 5];
    // Whole keys are planted because a random text would hardly ever contain one of 250 letters or
    // more.
    for (size_t i = 0; i < 20; ++i) text += keys[rng() % keys.size()] + "z";
    std::vector<Match> want;
    for (size_t end = 1; end <= text.size(); ++end)
      for (size_t n = shape.min_length; n <= std::min(end, shape.max_length); ++n) {
        // Stopping n at end keeps end - n from wrapping around near the start of the text.
        const auto it = index.find(text.substr(end - n, n));
        if (it != index.end()) want.push_back({end, it->second});
      }
    std::sort(want.begin(), want.end());
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    for (size_t dense : {size_t{0}, size_t{4096}, Aho_Corasick::kDefault_Dense_Entries}) {
      const Aho_Corasick ac(views, false, dense);
      for (size_t piece : {size_t{1}, size_t{1000}}) {
        std::vector<Match> got = Scan_All(ac, text, piece);
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << shape.keys << " keys, dense " << dense << ", piece " << piece;
      }
      for (uint32_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(ac.Key_Length(k), keys[k].size()) << "key " << k;
        ASSERT_EQ(ac.Find(keys[k]), k) << "key " << k;
      }
      // No key contains 'z', and one letter is shorter than the smallest key of each shape, so a
      // mere extension or prefix must not be found.
      EXPECT_EQ(ac.Find(keys[0] + "z"), Aho_Corasick::kNo_Key);
      EXPECT_EQ(ac.Find(keys[0].substr(0, 1)), Aho_Corasick::kNo_Key);
    }
    // Numbered by the automaton: the same matches under the numbers it gives.
    struct Key_List : Aho_Corasick::Keys {
      const std::vector<std::string>& list;
      explicit Key_List(const std::vector<std::string>& l) : list(l) {}
      size_t Count() const override { return list.size(); }
      std::string_view Key(uint32_t k) const override { return list[k]; }
    };
    std::vector<uint32_t> numbering;
    // The Key_List is a temporary that is gone after this declaration; the scan below runs without
    // it. Entry k of numbering is the new number of key k.
    const Aho_Corasick numbered(Key_List(keys), false, 4096, &numbering);
    std::vector<Match> renamed = want;
    for (Match& m : renamed) m.second = numbering[m.second];
    // Renumbering can change the order of matches that share an end, so they are sorted again.
    std::sort(renamed.begin(), renamed.end());
    std::vector<Match> got = Scan_All(numbered, text, 1000);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, renamed) << shape.keys << " keys, numbered";
    for (uint32_t k = 0; k < keys.size(); ++k)
      ASSERT_EQ(numbered.Key_Length(numbering[k]), keys[k].size()) << "key " << k;
  }
}

TEST(Aho_Corasick, Stop_At_First_Match) {
  const std::vector<std::string_view> keys = {"bc", "abcd"};
  const Aho_Corasick ac(keys, false);
  uint32_t state = Aho_Corasick::kStart;
  std::vector<Match> seen;
  const std::string text = "xxabcdbc";
  // "bc" ends at 5, before "abcd" at 6 and the second "bc" at 8. Returning true there must leave
  // one match and make the scan return 5.
  const size_t stop = ac.Scan(text.data(), 0, text.size(), state, [&](size_t end, uint32_t k) {
    seen.push_back({end, k});
    return true;
  });
  EXPECT_EQ(stop, 5u);
  EXPECT_EQ(seen, (std::vector<Match>{{5, 0}}));
}

// The vector search for a barrier against the byte-by-byte definition, over high bytes, folding
// and every position and limit near the end of the data.
TEST(Aho_Corasick, Next_Barrier_Against_Bytes) {
  std::mt19937 rng(3);
  const std::vector<std::vector<std::string_view>> key_sets = {
      {"$name1$", "\xE4", "\xDF"}, {"a", "\x80\xFF", "\x7F\x0F"}, {" < ", "<<", "]"}};
  for (const auto& keys : key_sets)
    for (bool fold : {false, true}) {
      const Aho_Corasick ac(keys, fold);
      std::string text;
      for (int i = 0; i < 300; ++i) {
        const std::string_view key = keys[rng() % keys.size()];
        // About three in four additions are whole keys, which gives stretches without a barrier;
        // the rest are single random bytes.
        text += rng() % 4 == 0 ? std::string(1, static_cast<char>(rng())) : std::string(key);
      }
      for (size_t pos = 0; pos < text.size(); ++pos)
        for (size_t limit : {pos, pos + 1, pos + 17, pos + 40, text.size()}) {
          // Clipped limits also cover the empty range, where the answer is pos itself. If no
          // barrier comes before the limit, the answer is the limit.
          limit = std::min(limit, text.size());
          size_t want = pos;
          while (want < limit && !ac.Is_Barrier(static_cast<uint8_t>(text[want]))) ++want;
          ASSERT_EQ(ac.Next_Barrier(text.data(), pos, limit, text.size()), want)
              << "keys " << keys[0] << " fold " << fold << " pos " << pos << " limit " << limit;
        }
    }
}

}  // namespace
}  // namespace tq
