/*
 * Replaces text one step at a time, with a whole scan per step, so each step sees the result of
 * the one before. One form works on a plain string; the other works on a line list's joined text
 * and hands the result back to the list. Both find the first match, check the size limit, and only
 * then rebuild, so an oversized result is never built.
 */
#include "support/Reference_Replace.h"

#include <algorithm>

#include "Tq_Failure.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq::testing {

void Apply_Replace_Steps_Literal(std::string& text, const Replace_Step_List& steps,
                                 size_t max_bytes) {
  Pattern_Finder finder;
  std::string out;
  for (size_t s = 0; s < steps.Size(); ++s) {
    const Replace_Step_View step = steps[s];
    if (step.search.empty()) continue;
    finder.Reset(step.search, step.ignore_case, steps.Page_Charset());
    const size_t first = finder.Find(text.data(), text.size(), 0);
    // A step without a match also skips the limit check, so a text already over max_bytes passes
    // through unchanged.
    if (first == Pattern_Finder::kNone) continue;
    const size_t count = Count_Matches(text, finder, first);
    const size_t len = step.search.size();
    const size_t repl = step.replacement.size();
    size_t new_size;
    if (repl >= len) {
      // Dividing the room left avoids overflow in count * growth: with a limit of 100, 90 bytes
      // and growth 3, 10 / 3 allows 3 matches (99 bytes) and refuses 4.
      if (text.size() > max_bytes ||
          (repl > len && count > (max_bytes - text.size()) / (repl - len)))
        Throw_Page_Too_Large(max_bytes);
      new_size = text.size() + count * (repl - len);
    } else {
      new_size = text.size() - count * (len - repl);
      if (new_size > max_bytes) Throw_Page_Too_Large(max_bytes);
    }
    Replace_Matches(text, finder, first, step.replacement, new_size, out);
    text.swap(out);
  }
}

void Replace_In_List(Line_List& list, std::string_view search, std::string_view replacement,
                     bool ignore_case, size_t max_bytes, const Charset& charset) {
  const bool pending = list.Split_Pending();
  Pattern_Finder finder;
  if (!search.empty()) finder.Reset(search, ignore_case, charset);
  const std::string& text = list.Get_Joined_Text();
  const size_t p =
      search.empty() ? Pattern_Finder::kNone : finder.Find(text.data(), text.size(), 0);
  if (p == Pattern_Finder::kNone) {
    // A pending split is carried out even when nothing matched; the copy is needed because text
    // refers to the list's own string.
    if (pending) list.Set_From_Text(std::string(text));
    return;
  }
  size_t result_size = text.size();
  if (replacement.size() > search.size()) {
    const size_t count = Count_Matches(text, finder, p);
    const size_t growth = replacement.size() - search.size();
    if (count > (max_bytes - std::min(max_bytes, text.size())) / growth) {
      const std::string limit =
          max_bytes == kMax_Page_Bytes ? "1 GiB" : std::to_string(max_bytes) + " bytes";
      throw Tq_Failure("page too large", "Replace_In_List",
                       "The page would grow past " + limit + ".");
    }
    result_size += count * growth;
  }
  std::string result;
  Replace_Matches(text, finder, p, replacement, result_size, result);
  // A break in the search or replacement can move line borders, so the text is split afresh.
  if (pending || Holds_Break(search) || Holds_Break(replacement))
    list.Set_From_Text(std::move(result));
  else
    list.Take_Joined_Text(std::move(result));
}

void Apply_Steps_One_By_One(Line_List& list, const Replace_Step_List& steps, size_t max_bytes) {
  for (size_t k = 0; k < steps.Size(); ++k)
    Replace_In_List(list, steps[k].search, steps[k].replacement, steps[k].ignore_case, max_bytes,
                    steps.Page_Charset());
}

}  // namespace tq::testing
