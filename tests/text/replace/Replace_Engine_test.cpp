#include "text/replace/Replace_Engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "support/Reference_Replace.h"
#include "support/Replace_Oracle.h"
#include "support/System_Case_Scope.h"
#include "text/Case_Fold.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {
namespace {

using testing::Outcome;

Outcome Naive(const std::string& text, const std::vector<Replace_Step>& steps, size_t max_bytes,
              const testing::Oracle_Table& upper = testing::Oracle_1252()) {
  return testing::Steps_As_Defined(text, steps, max_bytes, upper);
}

using Runner = std::function<void(std::string&, const Replace_Step_List&, size_t)>;

// The steps as a list of a page in charset.
Replace_Step_List Steps_In(const std::vector<Replace_Step>& steps, const Charset& charset) {
  return Replace_Step_List(steps, charset);
}

Outcome Run_With(const Runner& runner, std::string text, const std::vector<Replace_Step>& steps,
                 size_t max_bytes, const Charset& charset) {
  try {
    runner(text, Steps_In(steps, charset), max_bytes);
  } catch (const Tq_Failure& f) {
    EXPECT_EQ(f.Kind(), "page too large");
    return std::nullopt;
  }
  return text;
}

Runner Engine_With(size_t block_bytes, size_t dense_entries, int label_bits = 32,
                   bool keep_results = true) {
  return [=](std::string& text, const Replace_Step_List& steps, size_t max_bytes) {
    Apply_Replace_Steps_Engine(
        text, steps, max_bytes,
        Replace_Tuning{block_bytes, dense_entries, label_bits, keep_results});
  };
}

// Apply_Replace_Steps sharing the text out in pieces of about piece_bytes, in turn.
Runner Shared_With(size_t piece_bytes) {
  return [=](std::string& text, const Replace_Step_List& steps, size_t max_bytes) {
    Apply_Replace_Steps(text, steps, max_bytes, Replace_Sharing{nullptr, piece_bytes});
  };
}

struct Named_Runner {
  const char* name;
  Runner run;
};

std::vector<Named_Runner> All_Runners() {
  return {
      {"literal", [](std::string& t, const Replace_Step_List& s,
                     size_t m) { testing::Apply_Replace_Steps_Literal(t, s, m); }},
      {"public",
       [](std::string& t, const Replace_Step_List& s, size_t m) { Apply_Replace_Steps(t, s, m); }},
      {"engine", Engine_With(512, Aho_Corasick::kDefault_Dense_Entries)},
      {"engine/block1", Engine_With(1, Aho_Corasick::kDefault_Dense_Entries)},
      {"engine/block2/sparse", Engine_With(2, 0)},
      {"engine/block3", Engine_With(3, 8)},
      {"engine/block5/sparse", Engine_With(5, 0)},
      {"engine/block2/relabel", Engine_With(2, 64, 0)},
      {"engine/nothing kept", Engine_With(512, Aho_Corasick::kDefault_Dense_Entries, 32, false)},
      // Units kept without their bookings past the second: worked out again for them.
      {"engine/two bookings kept",
       [](std::string& t, const Replace_Step_List& s, size_t m) {
         Replace_Tuning tuning;
         tuning.kept_bookings = 2;
         Apply_Replace_Steps_Engine(t, s, m, tuning);
       }},
      {"engine/block3/nothing kept", Engine_With(3, 8, 32, false)},
      {"shared/piece1", Shared_With(1)},
      {"shared/piece8", Shared_With(8)},
      // The first half step by step, the rest by the engine from where they stand in the list.
      {"literal+engine",
       [](std::string& t, const Replace_Step_List& s, size_t m) {
         const size_t half = s.Size() / 2;
         Replace_Step_List first(s.Page_Charset());
         for (size_t k = 0; k < half; ++k)
           first.Add(s[k].search, s[k].replacement, s[k].ignore_case);
         testing::Apply_Replace_Steps_Literal(t, first, m);
         Apply_Replace_Steps_Engine(t, s, m, Replace_Tuning{16, 64}, half);
       }},
  };
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Escape(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string Describe(const std::string& text, const std::vector<Replace_Step>& steps,
                     size_t max_bytes) {
  std::string out = "text=" + Escape(text) + " max=" + std::to_string(max_bytes) + " steps:";
  for (const Replace_Step& s : steps)
    out += " " + Escape(s.search) + (s.ignore_case ? "~>" : "->") + Escape(s.replacement);
  return out;
}

std::string Describe(const Outcome& o) { return o ? Escape(*o) : "page too large"; }

// Sizes on both sides of each width of the size heads, shared replacements, and a list appended
// to another: every step reads back as it was added.
TEST(Replace_Step_List, Reads_Back_Every_Step) {
  struct Added {
    std::string search, replacement;
    bool ignore_case;
    long shares;  // the step whose replacement it takes, or -1
  };
  std::vector<Added> added;
  for (size_t n : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{127}, size_t{128},
                   size_t{16383}, size_t{16384}, size_t{70000}}) {
    const auto k = static_cast<long>(added.size());
    added.push_back({std::string(n, 's'), std::string(n / 3, 'r'), n % 2 == 0, -1});
    added.push_back({std::string(n / 5, 'S'), "\x80\xFF" + std::string(n, '='), n % 2 == 1, -1});
    added.push_back({std::string(n, 'T'), "", true, k + 1});
    added.push_back({"", "", false, k});
  }
  Replace_Step_List list(kCharset_Windows_1252);
  list.Reserve(4, 16);
  for (const Added& a : added) {
    if (a.shares < 0)
      list.Add(a.search, a.replacement, a.ignore_case);
    else
      list.Add_With_Replacement_Of(a.search, static_cast<size_t>(a.shares), a.ignore_case);
  }
  Replace_Step_List both(kCharset_Windows_1252);
  both.Add("x", "y", false);
  both.Append(list);
  ASSERT_EQ(list.Size(), added.size());
  ASSERT_EQ(both.Size(), added.size() + 1);
  for (size_t k = 0; k < added.size(); ++k) {
    const Added& a = added[k];
    const std::string& want =
        a.shares < 0 ? a.replacement : added[static_cast<size_t>(a.shares)].replacement;
    for (const Replace_Step_View s : {list[k], both[k + 1]}) {
      EXPECT_EQ(s.search, a.search) << "step " << k;
      EXPECT_EQ(s.replacement, want) << "step " << k;
      EXPECT_EQ(s.ignore_case, a.ignore_case) << "step " << k;
    }
  }
  EXPECT_EQ(both[0].search, "x");
  EXPECT_EQ(both[0].replacement, "y");
}

struct Table_Case {
  const char* name;
  std::string text;
  std::vector<Replace_Step> steps;
  std::string expected;
};

TEST(Replace_Steps, Table) {
  const std::string ae = "\xE4", AE = "\xC4";
  const Table_Case cases[] = {
      {"value seen by a later step", "$a$", {{"$a$", "x$b$y", true}, {"$b$", "1", true}}, "x1y"},
      {"value not seen by an earlier step",
       "$a$",
       {{"$b$", "1", true}, {"$a$", "x$b$y", true}},
       "x$b$y"},
      {"leftmost, no overlap", "aaa", {{"aa", "b", false}}, "ba"},
      {"value holding its own search", "x", {{"x", "xx", false}}, "xx"},
      {"value holding its search, twice", "x x", {{"x", "xx", false}, {"x", "y", false}}, "yy yy"},
      {"both spellings, values passed", "$a$ $A$", {{"$a$", "1", true}, {"$A$", "1", true}}, "1 1"},
      {"case kept outside matches", "aAbB", {{"ab", "x", true}}, "axB"},
      {"exact leaves case variants", "ab AB", {{"ab", "x", false}, {"AB", "y", true}}, "x y"},
      {"1252 folding",
       "M" + ae + "rz M" + AE + "RZ",
       {{"m" + AE + "rz", "march", true}},
       "march march"},
      {"join made by a deletion", "$ab$", {{"b", "", false}, {"$a$", "X", false}}, "X"},
      {"name across a value edge", "$a$", {{"a", "b$", false}, {"$b$", "1", false}}, "1$"},
      {"empty search matches nothing", "abc", {{"", "x", false}, {"b", "", false}}, "ac"},
      {"chain through many steps",
       "a",
       {{"a", "b", false}, {"b", "c", false}, {"c", "d", false}},
       "d"},
      {"entity row after umlaut row",
       "a < " + ae,
       {{ae, "&auml;", false}, {" < ", " &lt; ", false}, {"&", "&amp;", false}},
       "a &amp;lt; &amp;auml;"},
      {"overlapping candidates of one step", "$a$a$", {{"$a$", "[$a$]", true}}, "[$a$]a$"},
      {"long run", std::string(20, 'a'), {{"aaa", "a", false}, {"aa", "b", false}}, "bbbb"},
      {"repeated lone units, spelling picks the step",
       "$a$ $A$ $a$ $A$ $b$",
       {{"$A$", "X", false}, {"$a$", "y$b$", true}, {"$b$", "z", true}},
       "yz X yz X z"},
      {"repeated lone units that change nothing",
       "$A$ x $A$ x $a$",
       {{"$a$", "1", false}, {"x", "", false}},
       "$A$  $A$  1"},
  };
  for (const Table_Case& c : cases)
    for (const Named_Runner& r : All_Runners()) {
      const Outcome got = Run_With(r.run, c.text, c.steps, kMax_Page_Bytes, kCharset_Windows_1252);
      EXPECT_EQ(Describe(got), Describe(Outcome(c.expected))) << c.name << " by " << r.name;
    }
}

// Searches that ignore case under system case tables that fold other bytes: pairs unlike
// Windows-1252's, and classes of three, four and six bytes.
TEST(Replace_Steps, Other_Case_Tables) {
  struct Case_Table_Case {
    const char* name;
    testing::Oracle_Table upper;
    std::string text;
    std::vector<Replace_Step> steps;
    std::string expected;
  };
  const Case_Table_Case cases[] = {
      {"a symbol pair",
       testing::Made_Up_Pairs(),
       "$a$ #A# $A# #a$",
       {{"$a$", "1", true}},
       "1 1 1 1"},
      {"exact steps keep to their bytes",
       testing::Made_Up_Pairs(),
       "$a$ #a#",
       {{"$a$", "1", false}},
       "1 #a#"},
      {"a capital that goes to the small letter",
       testing::Made_Up_Pairs(),
       "\xC4\xE4x",
       {{"\xC4", "y", true}},
       "yyx"},
      {"1252's pairs unfolded",
       testing::Made_Up_Pairs(),
       "\xF6\xD6\xD7\xF7",
       {{"\xF6", "o", true}, {"\xF7", "/", true}},
       "o\xD6//"},
      {"a class of three",
       testing::Made_Up_Threes(),
       "a A \xAA b",
       {{"\xAA", "x", true}},
       "x x x b"},
      {"a class of four",
       testing::Made_Up_Threes(),
       "\xC4\xE4\xC5\xE5\xC6",
       {{"\xE5", "x", true}},
       "xxxx\xC6"},
      {"a class of six, in names",
       testing::Made_Up_Threes(),
       "$1$ $2$ $6$ $7$",
       {{"$3$", "n", true}, {"$7$", "$4$", false}},
       "n n n $4$"},
  };
  for (const Case_Table_Case& c : cases) {
    const testing::System_Case_Scope scope(c.upper);
    EXPECT_EQ(Describe(Naive(c.text, c.steps, kMax_Page_Bytes, c.upper)),
              Describe(Outcome(c.expected)))
        << c.name << " by the oracle";
    for (const Named_Runner& r : All_Runners()) {
      const Outcome got = Run_With(r.run, c.text, c.steps, kMax_Page_Bytes, kCharset_Windows_1252);
      EXPECT_EQ(Describe(got), Describe(Outcome(c.expected))) << c.name << " by " << r.name;
    }
  }
}

TEST(Replace_Steps, Page_Too_Large) {
  struct Limit_Case {
    const char* name;
    std::string text;
    std::vector<Replace_Step> steps;
    size_t max_bytes;
    bool throws;
  };
  const Limit_Case cases[] = {
      {"growth past the limit", "aaaa", {{"a", "aa", false}, {"q", "", false}}, 7, true},
      {"growth up to the limit", "aaaa", {{"a", "aa", false}, {"q", "", false}}, 8, false},
      {"only an intermediate text is too large",
       "aa b",
       {{"a", "aaa", false}, {"aaa", "", false}},
       5,
       true},
      {"shrinking stays allowed", "aaaa b", {{"a", "", false}, {"b", "c", false}}, 2, false},
      {"growth by repeated lone units",
       "$a$ $a$ $a$",
       {{"$a$", "12345", true}, {"q", "", false}},
       16,
       true},
      {"growth by repeated lone units, up to the limit",
       "$a$ $a$ $a$",
       {{"$a$", "12345", true}, {"q", "", false}},
       17,
       false},
      {"a step that replaces nothing is not checked",
       "abcdef",
       {{"q", "qqqq", false}, {"z", "", false}},
       3,
       false},
      // Each unit stays below the limit, the page of their copies does not: the written text
      // fails before room for the whole guessed page is asked for.
      {"units within the limit, their copies past it", Repeat("a|", 100),
       std::vector<Replace_Step>(7, {"a", "aaaaaaa", false}), size_t{1} << 20, true},
      // Units worked out one by one: the page after a step is at least as long as the units
      // worked out so far after it. Each unit peaks below the limit; the page is past it from
      // the first step on.
      {"units each within the limit, those worked out past it",
       Repeat("aaa ", 500),
       {{"a", "aaaaaaa", true},
        {"aaaa", "aa", false},
        {"a", "aaaaaaa", false},
        {"a", std::string(24, 'a'), false},
        {"aaaa", "", false}},
       2021,
       true},
      // Units replayed from the cache are left out, their shrinking being booked at the end:
      // counting their bytes would fail this page.
      {"a growing unit after replayed units that shrink",
       Repeat("bbbb|", 10) + "a",
       {{"bbbb", "", false}, {"a", "aaaaaaaaa", false}},
       51,
       false},
      // At step 1, the growth the first unit gets at step 3 is not counted yet.
      {"a later step's growth not counted at an earlier one",
       "b|a",
       {{"a", "aaaaaaaaaa", false}, {"aaaaaaaaaa", "", false}, {"b", "bbbbbbbbbb", false}},
       12,
       false},
      {"a later step's growth not counted, one byte less room",
       "b|a",
       {{"a", "aaaaaaaaaa", false}, {"aaaaaaaaaa", "", false}, {"b", "bbbbbbbbbb", false}},
       11,
       true},
      // Each unit ends as 16,807 bytes, copied for the units after the first.
      {"copies of a long result up to the limit", Repeat("a|", 20),
       std::vector<Replace_Step>(5, {"a", "aaaaaaa", false}), 20 * 16807 + 20, false},
      {"copies of a long result, one byte less room", Repeat("a|", 20),
       std::vector<Replace_Step>(5, {"a", "aaaaaaa", false}), 20 * 16807 + 19, true},
      // A chain whose middle peaks at 20 x 100 bytes and the bars: with few bookings kept, the
      // copies' growth is booked by working the unit out again.
      {"copies of a chain past the limit",
       Repeat("$a$|", 20),
       {{"$a$", "$b$", true},
        {"$b$", "$c$", true},
        {"$c$", std::string(100, 'y'), true},
        {"y", "", false}},
       2019,
       true},
      {"copies of a chain up to the limit",
       Repeat("$a$|", 20),
       {{"$a$", "$b$", true},
        {"$b$", "$c$", true},
        {"$c$", std::string(100, 'y'), true},
        {"y", "", false}},
       2020,
       false},
  };
  for (const Limit_Case& c : cases)
    for (const Named_Runner& r : All_Runners()) {
      const Outcome got = Run_With(r.run, c.text, c.steps, c.max_bytes, kCharset_Windows_1252);
      EXPECT_EQ(!got.has_value(), c.throws) << c.name << " by " << r.name;
    }
}

// Long runs without a byte outside the searches: the block path, splits, and short units that
// grow long and are handed over to it.
TEST(Replace_Steps, Long_Units_Against_Literal) {
  std::string names_value, many_names;
  std::vector<Replace_Step> chain = {{"$a$", "", true}};
  for (int i = 0; i < 300; ++i) {
    const std::string name = "$n" + std::to_string(i) + "$";
    names_value += name;
    many_names += name + (i % 7 == 0 ? "$a$" : "");
    chain.push_back({name, i % 3 == 0 ? "" : "$N" + std::to_string(i + 1) + "$x", true});
  }
  chain[0].replacement = names_value;
  std::string repeated;
  for (int i = 0; i < 1000; ++i) repeated += "$b$";
  // Names that are prefixes of each other: every position ends many of them, so the
  // candidates come far out of order; both orders of the names, on short and long runs.
  std::vector<Replace_Step> prefixes, prefixes_reversed;
  for (int k = 1; k <= 64; ++k)
    prefixes.push_back({std::string(k, 'a'), k % 5 == 0 ? "a" : "b", k % 2 == 0});
  prefixes_reversed.assign(prefixes.rbegin(), prefixes.rend());
  std::string short_runs;
  for (int i = 1; i < 200; ++i)
    short_runs += std::string(static_cast<size_t>(i * 7 % 1000), i % 3 ? 'a' : 'A') + " ";
  // A chain on a tiny page: each step's value holds the next name, so the page grows with every
  // step and the pass-by-pass start hands over to the engine.
  std::vector<Replace_Step> growing_chain;
  for (int i = 0; i < 3000; ++i)
    growing_chain.push_back(
        {"$d" + std::to_string(i) + "$", "<$D" + std::to_string(i + 1) + "$>", true});
  // A name far longer than a block, over a run of its bytes.
  const std::string long_name(3000, 'x');
  // Units that grow past their blocks and end short: "aaa" peaks at 7203 bytes and ends as 903,
  // "$q$" (a lone name) at 5000 and ends as 1000; their copies are replayed.
  const std::vector<Replace_Step> grow_and_shrink = {
      {"a", "aaaaaaa", true},  {"a", "aaaaaaa", false},  {"a", "aaaaaaa", false},
      {"a", "aaaaaaa", false}, {"aaaaaaaa", "b", false}, {"$q$", std::string(5000, 'x'), true},
      {"xxxxx", "y", false},
  };
  const Table_Case cases[] = {
      {"a run rewritten twice",
       std::string(20000, 'a'),
       {{"a", "b", false}, {"bb", "c", false}, {"c", "", false}, {"b", "dd", false}},
       ""},
      {"a value repeating a later search",
       "x $a$ y $A$$a$ z",
       {{"$a$", repeated, true}, {"$b$", "b", true}},
       ""},
      {"a unit growing past its blocks", "$a$", chain, ""},
      {"names joined without a gap", many_names, chain, ""},
      {"prefix names, short first", short_runs + std::string(5000, 'a'), prefixes, ""},
      {"prefix names, long first", short_runs + std::string(5000, 'a'), prefixes_reversed, ""},
      {"a chain growing a tiny page", "[$d0$]", growing_chain, ""},
      {"a long name over its run",
       std::string(20000, 'x') + "y" + std::string(9001, 'x'),
       {{long_name, "z", false}, {"xz", "x", false}, {"zx", long_name, false}, {"x", "", false}},
       ""},
      {"copies of units that grow long and end short", Repeat("aaa $q$ ", 1000), grow_and_shrink,
       ""},
      // Results too long to keep: those of lone units copied from where they were written,
      // that of a unit holding two occurrences worked out each time.
      {"copies of units with long results",
       Repeat("a|$w$ ab|", 30),
       {{"a", "aaaaaaa", false},
        {"a", "aaaaaaa", false},
        {"a", "aaaaaaa", false},
        {"a", "aaaaaaa", false},
        {"a", "aaaaaaa", false},
        {"$w$", std::string(6000, 'w'), true},
        {"b", std::string(5000, 'c'), false}},
       ""},
  };
  const std::vector<Named_Runner> runners = {
      {"public", [](std::string& t, const Replace_Step_List& st,
                    size_t m) { Apply_Replace_Steps(t, st, m); }},
      {"engine", Engine_With(512, Aho_Corasick::kDefault_Dense_Entries)},
      {"engine/block16", Engine_With(16, Aho_Corasick::kDefault_Dense_Entries)},
  };
  for (const Table_Case& c : cases) {
    std::string want = c.text;
    testing::Apply_Replace_Steps_Literal(want, Replace_Step_List(c.steps, kCharset_Windows_1252));
    for (const Named_Runner& r : runners) {
      const Outcome got = Run_With(r.run, c.text, c.steps, kMax_Page_Bytes, kCharset_Windows_1252);
      ASSERT_TRUE(got.has_value()) << c.name << " by " << r.name;
      EXPECT_TRUE(*got == want) << c.name << " by " << r.name << ": " << got->size()
                                << " bytes, want " << want.size();
    }
  }
}

// Steps of one key that take different occurrences (spelled exactly, or equal ignoring case
// in a UTF-8 page, where the key folds by the cover of the letters' folds): each occurrence
// finds its own step, several of them to a block and in blocks of one byte.
TEST(Replace_Steps, Classes_Of_One_Key_Against_Literal) {
  const std::string ae = "\xC3\xA4", AE = "\xC3\x84", T = "\xC5\xA4";  // T: alike by the cover
  std::vector<Replace_Step> utf8, cp1252;
  std::string utf8_text, cp1252_text;
  for (int i = 0; i < 40; ++i) {
    std::string spelled = "$", other = "$", upper = "$";
    for (int b = 0; b < 4; ++b) {
      spelled += (i >> b) & 1 ? T : ae;
      other += (i >> b) & 1 ? ae : T;
      upper += (i >> b) & 1 ? T : AE;
    }
    spelled += "$";
    other += "$";
    upper += "$";
    // Later steps of a class: the occurrence's first step takes it, a later one what it wrote.
    utf8.push_back({spelled, i % 3 == 0 ? other : "<" + std::to_string(i) + ">", i % 4 != 0});
    utf8_text += (i % 2 ? upper : other) + spelled + " " + spelled.substr(0, 5) + other;
    std::string word = "$";
    for (int b = 0; b < 5; ++b) word += (i >> b) & 1 ? 'A' : 'a';
    word += "$";
    cp1252.push_back({word, i % 5 == 0 ? "$aaaaa$" : "(" + std::to_string(i) + ")", i % 7 == 0});
    cp1252_text += word + (i % 3 ? "$AAAAA$" : "x") + word;
  }
  for (const auto& [text, steps, charset] :
       {std::tuple{utf8_text, utf8, &kCharset_Utf8},
        std::tuple{cp1252_text, cp1252, &kCharset_Windows_1252}}) {
    std::string want = text;
    testing::Apply_Replace_Steps_Literal(want, Steps_In(steps, *charset));
    for (const Named_Runner& r : All_Runners()) {
      const Outcome got = Run_With(r.run, text, steps, kMax_Page_Bytes, *charset);
      ASSERT_TRUE(got.has_value()) << r.name;
      EXPECT_EQ(*got, want) << charset->names[0] << " by " << r.name;
    }
  }
}

// Searches longer than 16 bytes: a change is rescanned as far as the pairs of bytes at its
// edges reach into them. Texts and searches of few bytes, so that long searches are made and
// broken by the short steps, and replacements sharing their ends with what they replace.
TEST(Replace_Steps, Long_Searches_Random_Against_Literal) {
  std::mt19937 rng(20270104);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::string alphabet = "ab$Xy";
  auto word = [&](size_t n, size_t letters) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += alphabet[pick(letters)];
    return w;
  };
  const std::vector<Named_Runner> runners = All_Runners();
  for (int i = 0; i < 300; ++i) {
    const size_t letters = 2 + pick(4);
    std::vector<Replace_Step> steps;
    for (size_t k = 0, count = 2 + pick(8); k < count; ++k) {
      Replace_Step st;
      st.search = pick(3) == 0 ? word(17 + pick(24), letters) : word(1 + pick(4), letters);
      if (!steps.empty() && pick(3) == 0) {
        // Shares its ends with its search.
        st.replacement = st.search.substr(0, pick(st.search.size() + 1)) + word(pick(3), letters) +
                         st.search.substr(st.search.size() - pick(st.search.size() + 1));
      } else {
        st.replacement = word(pick(6), letters);
      }
      st.ignore_case = pick(4) == 0;
      steps.push_back(st);
    }
    std::string text;
    for (size_t j = 0, n = 1 + pick(6); j < n; ++j)
      text += pick(2) ? steps[pick(steps.size())].search : word(1 + pick(60), letters);
    std::string want = text;
    testing::Apply_Replace_Steps_Literal(want, Steps_In(steps, kCharset_Windows_1252));
    for (const Named_Runner& r : runners) {
      const Outcome got = Run_With(r.run, text, steps, kMax_Page_Bytes, kCharset_Windows_1252);
      ASSERT_TRUE(got.has_value()) << r.name;
      ASSERT_EQ(*got, want) << "case " << i << " by " << r.name << ": "
                            << Describe(text, steps, kMax_Page_Bytes);
    }
  }
}

// Thousands of units: first mostly distinct (look-ups by bytes are given up), then recurring;
// and a page of markup and umlauts.
TEST(Replace_Steps, Many_Units_Against_Literal) {
  std::mt19937 rng(7);
  std::string distinct, recurring;
  for (int i = 0; i < 20000; ++i) distinct += std::to_string(rng() % 100000000) + " ";
  for (int i = 0; i < 20000; ++i) recurring += std::to_string(rng() % 50) + " $a$ ";
  const std::vector<Replace_Step> steps = {
      {"1", "one", false}, {"2", "$A$", false}, {"33", "3", false}, {"$a$", "[4]", true},
      {"4", "", false},    {"5", "55", false},  {"6", "", false},   {"7", "x", false},
      {"8", "9", false},   {"90", "0", false},
  };
  // Many bytes open a search here, so starts are found by windows of the pair filter.
  const std::vector<Replace_Step> entities = {
      {"\xE4", "&auml;", false}, {"\xDF", "&szlig;", false}, {" < ", " &lt; ", false},
      {" & ", " &amp; ", false}, {" <= ", " &lt;= ", false}, {"<.", "&lt;.", false},
      {".>", ".&gt;", false},    {"[<", "[&lt;", false},     {"<<", "&lt;&lt;", false},
  };
  const char* words[] = {("Gr\xFC\xDF"
                          "e"),
                         "M\xE4rz",
                         "a < b",
                         "x <= y",
                         "[<.>]",
                         "<<<",
                         "&",
                         " & ",
                         "\xE4\xE4\xDF",
                         "plain"};
  std::string html;
  for (int i = 0; i < 20000; ++i) html += std::string(words[rng() % std::size(words)]) + " ";
  const struct {
    std::string text;
    const std::vector<Replace_Step>& steps;
  } cases[] = {{distinct + recurring, steps}, {recurring + distinct, steps}, {html, entities}};
  for (const auto& c : cases) {
    std::string want = c.text;
    testing::Apply_Replace_Steps_Literal(want, Replace_Step_List(c.steps, kCharset_Windows_1252));
    for (const Named_Runner& r : All_Runners()) {
      const Outcome got = Run_With(r.run, c.text, c.steps, kMax_Page_Bytes, kCharset_Windows_1252);
      ASSERT_TRUE(got.has_value()) << r.name;
      EXPECT_TRUE(*got == want) << r.name << ": " << got->size() << " bytes, want " << want.size();
    }
  }
}

// Pieces give the page the whole text gives: results that repeat (held once), long results
// copied from where they were written, line ends in a search or a replacement, a search that
// ignores case (its other spellings end no piece), a step that shrinks (no pieces), and the page
// limit on the sum of pieces that each stay below it.
TEST(Replace_Steps, Shared_Pieces_Against_Definition) {
  const std::string long_value(5000, 'v');
  struct Case {
    const char* name;
    std::string text;
    std::vector<Replace_Step> steps;
    size_t max_bytes;
  };
  const Case cases[] = {
      {"repeating results",
       Repeat("x < y | a<<b\r\n", 40),
       {{"<", "&lt;", false}, {"&lt;&lt;", "[ll]", false}, {"a", "AA", true}},
       kMax_Page_Bytes},
      {"long results", Repeat("a|a|b\n", 30), {{"a", long_value, false}}, kMax_Page_Bytes},
      {"a line end inserted",
       Repeat("ab\n", 30),
       {{"a", "1\n2", false}, {"2", "22", false}},
       kMax_Page_Bytes},
      {"a search with a line end",
       Repeat("ab\nb", 30),
       {{"b\nb", "c", false}, {"a", "aa", false}},
       kMax_Page_Bytes},
      {"other spellings", Repeat("xAByaBz", 30), {{"ab", "[ab]", true}}, kMax_Page_Bytes},
      {"a shrinking step",
       Repeat("aab\n", 30),
       {{"aa", "a", false}, {"ab", "abab", false}},
       kMax_Page_Bytes},
      {"the limit on the sum", Repeat("ab\n", 30), {{"a", "aaa", false}}, 30 * 3 + 30 * 2 + 1},
      {"the limit reached", Repeat("ab\n", 30), {{"a", "aaa", false}}, 30 * 5},
  };
  for (const Case& c : cases) {
    const Outcome want = Naive(c.text, c.steps, c.max_bytes);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{1000}}) {
      const Outcome got =
          Run_With(Shared_With(piece), c.text, c.steps, c.max_bytes, kCharset_Windows_1252);
      EXPECT_TRUE(got == want) << c.name << ", pieces of " << piece << ": got " << Describe(got)
                               << ", want " << Describe(want);
    }
  }
}

// Random cases over small alphabets where searches overlap, nest, repeat and chain.
class Random_Cases {
 public:
  // alphabets: more alphabets to draw from, besides the usual ones.
  explicit Random_Cases(uint32_t seed, std::vector<std::string> alphabets = {})
      : rng_(seed), alphabets_(std::move(alphabets)) {
    for (const char* a : {"ab$", "aA$b", "a\xE4\xC4$", "ab", "a", "ab$ x"}) alphabets_.push_back(a);
  }

  // repeated_units: the text is a few words met again and again between bytes no search holds,
  // so units recur.
  void Make(std::string& text, std::vector<Replace_Step>& steps, size_t& max_bytes,
            bool repeated_units = false) {
    const std::string& alpha = alphabets_[Pick(alphabets_.size())];
    const int mode = static_cast<int>(Pick(3));  // all exact, all ignoring case, mixed
    steps.clear();
    const size_t count = 1 + Pick(Pick(6) == 0 ? 24 : 8);
    for (size_t i = 0; i < count; ++i) {
      Replace_Step s;
      if (!steps.empty() && Pick(4) == 0) {
        s.search = steps[Pick(steps.size())].search;  // repeated search
      } else {
        s.search = Word(alpha, 1 + Pick(Pick(3) == 0 ? 6 : 3));
      }
      if (Pick(3) == 0 && !steps.empty()) {  // a value holding other searches
        for (size_t j = 0, n = 1 + Pick(3); j < n; ++j)
          s.replacement += Pick(2) ? steps[Pick(steps.size())].search : Word(alpha, Pick(3));
      } else if (Pick(5) == 0) {
        s.replacement = s.search + Word(alpha, Pick(2));  // holding its own search
      } else {
        s.replacement = Word(alpha, Pick(5));
      }
      s.ignore_case = mode == 0 ? false : mode == 1 ? true : Pick(2) == 0;
      steps.push_back(s);
    }
    const size_t len = Pick(6) == 0 ? Pick(160) : Pick(40);
    text = Pick(8) == 0 ? std::string(len, alpha[0]) : Word(alpha, len);
    if (repeated_units) {
      std::vector<std::string> words;
      for (size_t i = 0, n = 1 + Pick(4); i < n; ++i) words.push_back(Word(alpha, 1 + Pick(8)));
      for (const Replace_Step& s : steps)
        if (Pick(2) == 0) words.push_back(s.search);  // a unit that is one occurrence
      text.clear();
      for (size_t i = 0, n = 2 + Pick(40); i < n; ++i) text += words[Pick(words.size())] + "|";
    }
    max_bytes = Pick(5) == 0 ? text.size() + Pick(20) : 1000;  // values may nest exponentially
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  std::string Word(const std::string& alpha, size_t n) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += alpha[Pick(alpha.size())];
    return w;
  }
  std::mt19937 rng_;
  std::vector<std::string> alphabets_;
};

// The rules of random cases: the system's case table, or a UTF-8 page.
struct Case_Rules {
  testing::Oracle_Table upper = testing::Oracle_1252();
  bool utf8 = false;

  const Charset& Page_Charset() const { return utf8 ? kCharset_Utf8 : kCharset_Windows_1252; }
};

Outcome Naive(const std::string& text, const std::vector<Replace_Step>& steps, size_t max_bytes,
              const Case_Rules& rules) {
  return rules.utf8 ? testing::Steps_As_Defined_Utf8(text, steps, max_bytes)
                    : testing::Steps_As_Defined(text, steps, max_bytes, rules.upper);
}

// The first runner that disagrees with the oracle, or nullptr.
const Named_Runner* Disagreeing(const std::vector<Named_Runner>& runners, const std::string& text,
                                const std::vector<Replace_Step>& steps, size_t max_bytes,
                                const Case_Rules& upper) {
  const Outcome want = Naive(text, steps, max_bytes, upper);
  for (const Named_Runner& r : runners)
    if (Run_With(r.run, text, steps, max_bytes, upper.Page_Charset()) != want) return &r;
  return nullptr;
}

// Drops steps and bytes while the case still fails, so the report is small.
void Shrink(const std::vector<Named_Runner>& runners, std::string& text,
            std::vector<Replace_Step>& steps, size_t max_bytes, const Case_Rules& upper) {
  for (bool progress = true; progress;) {
    progress = false;
    auto keep_if_failing = [&](std::string t, std::vector<Replace_Step> s) {
      if (!Disagreeing(runners, t, s, max_bytes, upper)) return false;
      text = std::move(t);
      steps = std::move(s);
      return progress = true;
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      auto s = steps;
      s.erase(s.begin() + static_cast<long>(i));
      if (keep_if_failing(text, s)) --i;
    }
    for (size_t i = 0; i < text.size(); ++i)
      if (keep_if_failing(text.substr(0, i) + text.substr(i + 1), steps)) --i;
    for (size_t k = 0; k < steps.size(); ++k)
      for (size_t i = 0; i < steps[k].replacement.size(); ++i) {
        auto s = steps;
        s[k].replacement.erase(i, 1);
        if (keep_if_failing(text, s)) --i;
      }
  }
}

// upper: the rules for these cases; alphabets: more to draw from.
void Check_Random_Cases(uint32_t seed, int count, bool repeated_units, const Case_Rules& upper = {},
                        std::vector<std::string> alphabets = {}) {
  const testing::System_Case_Scope scope(upper.upper);
  const std::vector<Named_Runner> runners = All_Runners();
  Random_Cases gen(seed, std::move(alphabets));
  std::string text;
  std::vector<Replace_Step> steps;
  size_t max_bytes = 0;
  for (int i = 0; i < count; ++i) {
    gen.Make(text, steps, max_bytes, repeated_units);
    const Named_Runner* bad = Disagreeing(runners, text, steps, max_bytes, upper);
    if (!bad) continue;
    Shrink(runners, text, steps, max_bytes, upper);
    bad = Disagreeing(runners, text, steps, max_bytes, upper);
    const char* name = bad ? bad->name : "?";
    const Outcome got =
        bad ? Run_With(bad->run, text, steps, max_bytes, upper.Page_Charset()) : Outcome{};
    FAIL() << "case " << i << " by " << name << ": " << Describe(text, steps, max_bytes)
           << "\n  want " << Describe(Naive(text, steps, max_bytes, upper)) << "\n  got  "
           << Describe(got);
  }
}

TEST(Replace_Steps, Random_Against_Definition) { Check_Random_Cases(20240601, 4000, false); }

// Units met again are replayed from the first one's result.
TEST(Replace_Steps, Random_Repeated_Units_Against_Definition) {
  Check_Random_Cases(20261222, 2000, true);
}

// The system's case table may fold other bytes than Windows-1252 does, and some in threes or more.
TEST(Replace_Steps, Random_Against_Definition_Other_Case_Tables) {
  const std::vector<std::string> pairs = {"aA$#", "\xC4\xE4\xF7\xD7$", "a\xC4#b"};
  Check_Random_Cases(20261224, 2000, false, {testing::Made_Up_Pairs()}, pairs);
  Check_Random_Cases(20261225, 1000, true, {testing::Made_Up_Pairs()}, pairs);
  const std::vector<std::string> threes = {"aA\xAA$", "123456$", "a$\xC4\xE4\xC5\xE5",
                                           "1a\xAA\xE5$"};
  Check_Random_Cases(20261226, 2000, false, {testing::Made_Up_Threes()}, threes);
  Check_Random_Cases(20261227, 1000, true, {testing::Made_Up_Threes()}, threes);
}

// A UTF-8 page: letters in both cases and both leads, the y diaeresis (whose capital has another
// lead), continuation bytes of other characters and lone bytes, between ASCII letters.
TEST(Replace_Steps, Random_Against_Definition_Utf8) {
  const std::vector<std::string> utf8 = {
      "\xC3\xA4\x84\xBF\xC5\xB8"
      "a",
      "\xC3\xA4\x84$aA", "\xC3\xC5\xBF\xB8\xA1\xA0\xE4", "\xE4\xB8\xAD\xC3\xA4\x84 a",
      "a\xC3\x97\xB7\x9F\xBF"};
  Check_Random_Cases(20261228, 3000, false, {testing::Oracle_1252(), true}, utf8);
  Check_Random_Cases(20261229, 1000, true, {testing::Oracle_1252(), true}, utf8);
}

// A UTF-8 page of whole characters: the engine folds by the cover of the letters' folds and
// checks each occurrence. The letters in both cases (the y diaeresis with its capital's other lead,
// the letters whose continuation bytes the cover puts in one class: A1 and 81, S caron), other
// characters of C3 and C5 and CJK characters that the cover folds with letters, ASCII.
TEST(Replace_Steps, Random_Whole_Characters_Utf8) {
  const std::vector<std::string> chars = {
      "\xC3\xA4",     "\xC3\x84", "\xC3\xBF", "\xC5\xB8", "\xC3\xA1", "\xC3\x81",
      "\xC5\xA1",     "\xC5\xA0", "\xC5\x81", "\xC3\x97", "\xC3\xB7", "\xE4\xB8\xAD",
      "\xE4\xB8\x8D", "\xC5\xA4", "a",        "A",        "$",        " "};
  const testing::System_Case_Scope scope(kUpper_1252);
  const std::vector<Named_Runner> runners = All_Runners();
  const Case_Rules rules{testing::Oracle_1252(), true};
  std::mt19937 rng(20261230);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int i = 0; i < 3000; ++i) {
    const size_t alphabet = 3 + pick(chars.size() - 2);
    auto word = [&](size_t n) {
      std::string w;
      for (size_t j = 0; j < n; ++j) w += chars[pick(alphabet)];
      return w;
    };
    std::vector<Replace_Step> steps;
    for (size_t k = 0, count = 1 + pick(10); k < count; ++k) {
      Replace_Step s;
      s.search =
          !steps.empty() && pick(4) == 0 ? steps[pick(steps.size())].search : word(1 + pick(3));
      s.replacement = pick(3) == 0 && !steps.empty()
                          ? steps[pick(steps.size())].search + word(pick(2))
                          : word(pick(4));
      s.ignore_case = pick(4) != 0;
      steps.push_back(s);
    }
    std::string text = word(pick(6) == 0 ? 120 : 1 + pick(30));
    const size_t max_bytes = pick(5) == 0 ? text.size() + pick(20) : 4000;
    const Named_Runner* bad = Disagreeing(runners, text, steps, max_bytes, rules);
    if (!bad) continue;
    Shrink(runners, text, steps, max_bytes, rules);
    bad = Disagreeing(runners, text, steps, max_bytes, rules);
    FAIL() << "case " << i << " by " << (bad ? bad->name : "?") << ": "
           << Describe(text, steps, max_bytes) << "\n  want "
           << Describe(Naive(text, steps, max_bytes, rules)) << "\n  got  "
           << (bad ? Describe(Run_With(bad->run, text, steps, max_bytes, kCharset_Utf8)) : "?");
  }
}

// Over line lists: steps whose searches and replacements hold CR, LF and NUL, the page split
// after each of them, lines holding breaks of their own split after the first step, names in
// other letter cases in both charsets, tight limits: against the steps one by one, each followed
// by the split.
TEST(Apply_Steps, Random_Line_Lists_Against_One_By_One) {
  const std::vector<std::string> pieces = {
      "a", "A",        "b",        "\r",   "\n",   "\r\n", std::string(1, '\0'),
      "$", "\xC3\xA4", "\xC3\x84", "\xE4", "\xC4", " "};
  std::mt19937 rng(20270104);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto word = [&](size_t most) {
    std::string w;
    for (size_t n = pick(most + 1); n > 0; --n) w += pieces[pick(pieces.size())];
    return w;
  };
  for (int i = 0; i < 4000; ++i) {
    const Charset& charset = pick(2) == 0 ? kCharset_Utf8 : kCharset_Windows_1252;
    Replace_Step_List steps(charset);
    std::string shown;
    for (size_t k = 0, count = 1 + pick(6); k < count; ++k) {
      const std::string search = word(3), replacement = word(4);
      const bool ignore_case = pick(2) == 0;
      steps.Add(search, replacement, ignore_case);
      shown += " [" + Escape(search) + " -> " + Escape(replacement) + (ignore_case ? " i]" : "]");
    }
    const std::string text = word(24), own_line = pick(2) == 0 ? word(6) : "";
    const size_t max_bytes = pick(3) == 0 ? text.size() + pick(12) : kMax_Page_Bytes;
    auto run = [&](bool by_engine) -> std::optional<std::string> {
      Line_List list;
      list.Set_From_Text(text);
      if (!own_line.empty() && list.Line_Count() > 0) list.Put_Line(0, own_line);
      try {
        if (by_engine)
          Apply_Steps(list, steps, max_bytes, {});
        else
          testing::Apply_Steps_One_By_One(list, steps, max_bytes);
      } catch (const Tq_Failure& failure) {
        EXPECT_EQ(failure.Kind(), "page too large");
        return std::nullopt;
      }
      EXPECT_FALSE(list.Split_Pending());
      return list.Get_Joined_Text();
    };
    const std::optional<std::string> want = run(false), got = run(true);
    ASSERT_EQ(got, want) << "case " << i << " (" << charset.Name() << "): " << Escape(text)
                         << ", own line " << Escape(own_line) << ", max " << max_bytes << shown;
  }
}

}  // namespace
}  // namespace tq
