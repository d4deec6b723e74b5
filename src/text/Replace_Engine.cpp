/*
 * Carries out the replacement steps either by one search and rebuild per step or through the
 * automaton engine, whichever a rough cost estimate favours. The pass-by-pass path counts a step's
 * occurrences before it builds anything, so the size limit is checked before room for the new text
 * is reserved.
 */
#include "text/Replace_Engine.h"

#include <algorithm>
#include <string_view>

#include "text/Pattern_Finder.h"
#include "text/Replace_Engine_Internal.h"

namespace tq {

void Throw_Page_Too_Large(size_t max_bytes) {
  throw Tq_Failure("page too large", "Apply_Replace_Steps",
                   "The page would grow past " + std::to_string(max_bytes) + " bytes.");
}

void Apply_Replace_Steps_Literal(std::string& text, const std::vector<Replace_Step>& steps,
                                 size_t max_bytes) {
  Pattern_Finder finder;
  std::string out;
  for (const Replace_Step& step : steps) {
    if (step.search.empty()) continue;
    finder.Reset(step.search, step.ignore_case);
    const size_t len = step.search.size();
    size_t count = 0;
    // Going on at p + len keeps occurrences from overlapping: aa is found once in aaa.
    for (size_t p = finder.Find(text.data(), text.size(), 0); p != Pattern_Finder::kNone;
         p = finder.Find(text.data(), text.size(), p + len))
      ++count;
    if (count == 0) continue;
    const size_t repl = step.replacement.size();
    size_t new_size;
    if (repl >= len) {
      // Dividing the room left keeps count * (repl - len) from overflowing. With 90 bytes, a limit
      // of 100 and a growth of 3, 10 / 3 allows three replacements.
      if (text.size() > max_bytes ||
          (repl > len && count > (max_bytes - text.size()) / (repl - len)))
        Throw_Page_Too_Large(max_bytes);
      new_size = text.size() + count * (repl - len);
    } else {
      new_size = text.size() - count * (len - repl);
      if (new_size > max_bytes) Throw_Page_Too_Large(max_bytes);
    }
    out.clear();
    out.reserve(new_size);
    size_t at = 0;
    for (size_t p = finder.Find(text.data(), text.size(), 0); p != Pattern_Finder::kNone;
         p = finder.Find(text.data(), text.size(), p + len)) {
      out.append(text, at, p - at);
      out += step.replacement;
      at = p + len;
    }
    out.append(text, at, std::string::npos);
    text.swap(out);
  }
}

void Apply_Replace_Steps(std::string& text, const std::vector<Replace_Step>& steps,
                         size_t max_bytes) {
  // Ten steps with 200 search bytes weigh 800 below: a 500-byte text gives 564 / 8 * 10 = 700 and
  // goes pass by pass, a 600-byte one gives 830 and takes the automaton.
  size_t active = 0, search_bytes = 0;
  for (const Replace_Step& step : steps) {
    if (step.search.empty()) continue;
    ++active;
    search_bytes += step.search.size();
  }
  if (active == 0) return;
  // One search is one plain pass; a short text against a long list is cheaper pass by pass
  // than building the automaton.
  if (active == 1 || (text.size() + 64) / 8 * active < 4 * search_bytes) {
    Apply_Replace_Steps_Literal(text, steps, max_bytes);
    return;
  }
  Apply_Replace_Steps_Engine(text, steps, max_bytes, Replace_Tuning{});
}

}  // namespace tq
