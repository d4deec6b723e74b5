// Speed of Apply_Replace_Steps on generated pages: macro lists, the entity table, lists that never
// match, and the shapes that would be quadratic for a careless engine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Page_Limit.h"
#include "passes/Entities.h"
#include "support/Reference_Replace.h"
#include "text/replace/Replace_Engine.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {
namespace {

// Pages are grown until they reach this size, 52,428,800 bytes, so each ends a few bytes above it.
constexpr size_t kPage_Bytes = 50u << 20;

// Name(17) gives "$name0017$", 10 bytes for any index from 0 to 9999. Make_Macro_Steps builds its
// searches in the same form, which is what makes them match.
std::string Name(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "$name%04d$", i);
  return buf;
}

// The seed fixes the sequence, so a page comes out the same on each run of one build. Every draw
// advances the shared generator: adding, dropping or reordering a Pick changes all the text made
// after it.
class Text_Maker {
 public:
  explicit Text_Maker(uint32_t seed) : rng_(seed) {}
  // The distribution includes both ends, hence n - 1. n must be at least 1, because 0 would wrap
  // to the largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  std::string Word() {
    std::string w;
    // The length, 2 to 9 letters, is drawn once in the initialiser and not again on each turn.
    for (size_t i = 0, n = 2 + Pick(8); i < n; ++i) w += static_cast<char>('a' + Pick(26));
    return w;
  }
  // A word, a tag or a bit of punctuation, as a page holds them.
  std::string Filler() {
    switch (Pick(12)) {
      case 0: return "<p>";
      case 1: return "</p>";
      case 2: {
        std::string link = "<a href=\"";
        link.append(Word()).append(".html\">");
        return link;
      }
      case 3: return "</a>";
      case 4: return Word() + ",";
      case 5: return Word() + ".";
      default: return Word();
    }
  }
  std::string Value(size_t min_len, size_t max_len) {
    std::string v;
    const size_t len = min_len + Pick(max_len - min_len + 1);
    while (v.size() < len) {
      if (!v.empty()) v += ' ';
      v += Word();
    }
    // The loop stops at or past len, so the cut makes the length exact; it can fall inside a word
    // or just after a blank.
    v.resize(len);
    return v;
  }

 private:
  std::mt19937 rng_;
};

// A page of lines of words and markup holding about `total` names out of the first `names`,
// some in upper case.
// Appends a token and a blank, or a line end once the line passes 70 bytes.
void Append_Token(std::string& page, size_t& line, const std::string& token) {
  page += token;
  line += token.size() + 1;
  // A line is broken only after a whole token: at 68, a token of 4 bytes brings the count to 73
  // and the line ends there.
  if (line > 70) {
    page += "\r\n";
    line = 0;
  } else {
    page += ' ';
  }
}

std::string Make_Macro_Page(int names, size_t total) {
  Text_Maker m(42);
  std::string page;
  page.reserve(kPage_Bytes + 4096);
  // A name takes 11 bytes with its blank and a filler token is reckoned at 7. For 2,000,000 names
  // that leaves 30,428,800 bytes, about 4.35 million fillers, and a chance of about 0.46. The
  // subtraction is unsigned, so total * 11 must not exceed kPage_Bytes.
  const double filler_tokens = static_cast<double>(kPage_Bytes - total * 11) / 7.0;
  const double chance = static_cast<double>(total) / filler_tokens;
  const auto threshold = static_cast<size_t>(chance * 1e6);
  size_t line = 0;
  while (page.size() < kPage_Bytes) {
    std::string token = m.Filler();
    if (m.Pick(1000000) < threshold) {
      std::string name = Name(static_cast<int>(m.Pick(static_cast<size_t>(names))));
      // One name in ten becomes, say, "$NAME0017$", which only a step that ignores case can find.
      if (m.Pick(10) == 0)
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      // One name in four follows the filler after a blank; the others take its place.
      if (m.Pick(4) == 0)
        token.append(" ").append(name);
      else
        token = name;
    }
    Append_Token(page, line, token);
  }
  return page;
}

// Macro definitions: values of 10 to 30 bytes, one in ten holding another name.
std::vector<Replace_Step> Make_Macro_Steps(int names, const char* prefix = "name") {
  // A generator of its own keeps the values independent of the page, and the same draws are made
  // whatever the prefix, so lists with different prefixes differ only in their searches.
  Text_Maker m(7);
  std::vector<Replace_Step> steps;
  for (int i = 0; i < names; ++i) {
    std::string value = m.Value(10, 30);
    // Steps apply in order, so only a name that a later step searches for is replaced again: in
    // step 5, "$name0900$" is still to come, while "$name0003$" stays as it is.
    if (m.Pick(10) == 0)
      value.append(" ").append(Name(static_cast<int>(m.Pick(static_cast<size_t>(names)))));
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%s%04d$", prefix, i);
    steps.push_back({buf, value, true});
  }
  return steps;
}

// HTML-ish lines with some German words and a few comparison signs.
std::string Make_Html_Page() {
  Text_Maker m(99);
  // The words are Windows-1252 bytes, the charset Run_Steps gives its list. Some literals are
  // split because a hex escape would otherwise swallow a following "e" or "b" as another digit.
  const char* german[] = {
      "gr\xFC\xDF"
      "e",
      "M\xE4rz",
      "sch\xF6n",
      "\xC4pfel",
      "\xDC"
      "ber",
      "Stra\xDF"
      "e"};
  const char* signs[] = {" < ", " > ", " & ", " <= ", " >= ", "<<", ">>"};
  std::string page;
  page.reserve(kPage_Bytes + 4096);
  size_t line = 0;
  while (page.size() < kPage_Bytes) {
    std::string token = m.Filler();
    if (m.Pick(50) == 0) token = german[m.Pick(std::size(german))];
    if (m.Pick(400) == 0) token += signs[m.Pick(std::size(signs))];
    Append_Token(page, line, token);
  }
  return page;
}

void Run_Steps(benchmark::State& state, const std::string& page,
               const std::vector<Replace_Step>& rows) {
  // Built once before the loop, so preparing the list is not part of the measured time.
  const Replace_Step_List steps(rows, kCharset_Windows_1252);
  std::string text;
  for (auto _ : state) {
    // The run replaces text in place, so each iteration needs a fresh copy of the page; the
    // copying is kept out of the timing.
    state.PauseTiming();
    text = page;
    state.ResumeTiming();
    Apply_Replace_Steps(text, steps, kMax_Page_Bytes);
    benchmark::DoNotOptimize(text.data());
  }
  // Throughput counts the bytes of the input page, however much the replacements lengthen or
  // shorten it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["out_MB"] = static_cast<double>(text.size()) / (1 << 20);
}

// Built on first use and then shared by several benchmarks. The reference stays valid until the
// program ends, and callers fetch it before their timed loop.
const std::string& Macro_Page_1000() {
  static const std::string page = Make_Macro_Page(1000, 2'000'000);
  return page;
}
const std::string& Macro_Page_100() {
  static const std::string page = Make_Macro_Page(100, 200'000);
  return page;
}
const std::string& Macro_Page_100_Dense() {
  static const std::string page = Make_Macro_Page(100, 2'000'000);
  return page;
}
const std::string& Html_Page() {
  static const std::string page = Make_Html_Page();
  return page;
}

void BM_Macros_1000(benchmark::State& state) {
  Run_Steps(state, Macro_Page_1000(), Make_Macro_Steps(1000));
}
void BM_Macros_100(benchmark::State& state) {
  Run_Steps(state, Macro_Page_100(), Make_Macro_Steps(100));
}
// The same 2,000,000 occurrences spread over 100 names: compare with BM_Macros_1000.
void BM_Macros_100_Same_Occurrences(benchmark::State& state) {
  Run_Steps(state, Macro_Page_100_Dense(), Make_Macro_Steps(100));
}
void BM_Entities(benchmark::State& state) { Run_Steps(state, Html_Page(), Entity_Steps()); }
// The searches start "$zzz", so they share the "$" with the page's names and fail at the next
// byte.
void BM_Never_Matching_On_Macro_Page(benchmark::State& state) {
  Run_Steps(state, Macro_Page_1000(), Make_Macro_Steps(1000, "zzz"));
}
// This page holds no "$" at all, so no search finds even its first byte.
void BM_Never_Matching_On_Html_Page(benchmark::State& state) {
  Run_Steps(state, Html_Page(), Make_Macro_Steps(1000));
}
void BM_One_Search(benchmark::State& state) {
  Run_Steps(state, Macro_Page_1000(), {{"$name0001$", "the first value", true}});
}
// With no "$" to find, memchr reads the whole page, which gives the cost of a bare scan to compare
// with.
void BM_Memchr_Baseline(benchmark::State& state) {
  const std::string& page = Html_Page();
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(page.data(), '$', page.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// Shapes that would be quadratic for a careless engine.
void BM_All_Of_A_Run(benchmark::State& state) {
  static const std::string page(kPage_Bytes, 'a');
  Run_Steps(state, page, {{"a", "b", false}, {"c", "d", false}});
}
// Each "$a$" becomes 3000 bytes of "$b$", which the second step cuts to 1000. Applied one after
// the other, the steps would swell the 1 MiB page to about 126 million bytes before it shrinks to
// about 43 million.
void BM_Value_Repeating_A_Later_Search(benchmark::State& state) {
  std::string page;
  while (page.size() < (1u << 20)) page += "some text $a$ more text\r\n";
  std::string value;
  for (int i = 0; i < 1000; ++i) value += "$b$";
  Run_Steps(state, page, {{"$a$", value, true}, {"$b$", "b", true}});
}
// A line naming three of a million names.
const std::string kMillion_Names_Line = "a line with $n0000017$ and $n0999999$ and $n0500000$\r\n";
std::vector<Replace_Step> Million_Steps() {
  std::vector<Replace_Step> steps;
  for (int i = 0; i < 1'000'000; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "$n%07d$", i);
    steps.push_back({buf, "v", true});
  }
  return steps;
}
void BM_Million_Steps_Small_Text(benchmark::State& state) {
  Run_Steps(state, kMillion_Names_Line, Million_Steps());
}
// Calls the engine directly with default tuning. The copy of the one short line is timed too.
void BM_Million_Steps_Engine(benchmark::State& state) {
  const std::string& page = kMillion_Names_Line;
  const Replace_Step_List steps(Million_Steps(), kCharset_Windows_1252);
  std::string text;
  for (auto _ : state) {
    text = page;
    Apply_Replace_Steps_Engine(text, steps, kMax_Page_Bytes, Replace_Tuning{});
  }
}
// One pass per step, for comparison.
void BM_Literal_Macros_100(benchmark::State& state) {
  const std::string& page = Macro_Page_100();
  const Replace_Step_List steps(Make_Macro_Steps(100), kCharset_Windows_1252);
  std::string text;
  for (auto _ : state) {
    state.PauseTiming();
    text = page;
    state.ResumeTiming();
    testing::Apply_Replace_Steps_Literal(text, steps);
  }
}

BENCHMARK(BM_Macros_1000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Macros_100)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Macros_100_Same_Occurrences)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Entities)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Never_Matching_On_Macro_Page)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Never_Matching_On_Html_Page)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_One_Search)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Memchr_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_All_Of_A_Run)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Value_Repeating_A_Later_Search)->Unit(benchmark::kMillisecond);
// A fixed count makes the library call the function once, instead of repeating it, and the
// building of a million steps, while it looks for a suitable number of iterations.
BENCHMARK(BM_Million_Steps_Small_Text)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million_Steps_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Literal_Macros_100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tq

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
