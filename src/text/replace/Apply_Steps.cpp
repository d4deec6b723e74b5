#include <algorithm>
#include <string_view>

#include "text/Line_List.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine.h"
#include "text/replace/Replace_Engine_Internal.h"

namespace tq {

namespace {

// For each line start of the text the edits made of old (starts, increasing), the old line
// holding the byte it starts at: a unit's new bytes stand where the unit stood. old_starts:
// where the old lines start.
std::vector<uint32_t> Old_Lines(const std::vector<size_t>& starts, const Replace_Edits& edits,
                                const std::vector<size_t>& old_starts) {
  std::vector<uint32_t> from;
  from.reserve(starts.size());
  size_t e = 0, line = 0;
  int64_t shift = 0;  // new position - old position after the edits passed
  for (const size_t start : starts) {
    const auto q = static_cast<int64_t>(start);
    int64_t old = q - shift;
    for (; e < edits.edits.size(); ++e) {
      const Replace_Edits::Edit& edit = edits.edits[e];
      const Replace_Edits::Kind& kind = edits.kinds[edit.kind];
      const int64_t new_start = int64_t{edit.start} + shift;
      if (q < new_start + int64_t{kind.bytes_size}) {
        old = q < new_start ? q - shift : int64_t{edit.start};
        break;
      }
      shift += int64_t{kind.bytes_size} - int64_t{kind.unit_size};
      old = q - shift;
    }
    while (line + 1 < old_starts.size() && static_cast<int64_t>(old_starts[line + 1]) <= old)
      ++line;
    from.push_back(static_cast<uint32_t>(line));
  }
  return from;
}

// Step k of steps alone (none when steps is null) over the list's joined text, which is then split
// as Line_List::Set_From_Text splits it: a lone CR or LF becomes CR LF, a NUL ends the page.
void Rebuild(Line_List& list, const Replace_Step_List* steps, size_t k, size_t max_bytes,
             Line_Follower* follower) {
  const bool pending = list.Split_Pending();
  std::vector<size_t> old_starts;
  if (follower != nullptr) old_starts = list.Line_Starts();
  std::string text = list.Release_Joined_Text();
  Replace_Edits edits;
  const bool changed = steps != nullptr &&
                       Edits_By_Engine(text, *steps, max_bytes, Replace_Tuning{}, edits, k, k + 1);
  if (changed) {
    std::string made;
    // The size is given back as made (the second argument may be the room, not the size).
    made.resize_and_overwrite(edits.size, [&](char* p, size_t) {
      edits.Write(text.data(), text.size(), p);
      return edits.size;
    });
    text.swap(made);
  }
  if (follower != nullptr && (changed || pending))
    follower->Rebuilt(Old_Lines(Split_Line_Starts(text), edits, old_starts));
  list.Set_From_Text(std::move(text));
}

bool Brings_Breaks(const Replace_Step_View& step) {
  return Holds_Break(step.search) || Holds_Break(step.replacement);
}

}  // namespace

void Tidy_Lines(Line_List& list, Line_Follower* follower) {
  if (list.Split_Pending()) Rebuild(list, nullptr, 0, kMax_Page_Bytes, follower);
}

void Apply_Steps(Line_List& list, const Replace_Step_List& steps, size_t max_bytes,
                 const Replace_Sharing& sharing, Line_Follower* follower) {
  if (steps.Empty()) return;
  // A page longer than the limit (a split may lengthen it past it) is measured only when a step
  // lengthens it, until it is back within the limit, as a step is measured when it grows the
  // page: the limit is then the page's size.
  auto limit = [&] { return std::max(max_bytes, list.Get_Joined_Text().size()); };
  bool plain = !list.Split_Pending() && limit() == max_bytes;
  for (size_t k = 0; k < steps.Size() && plain; ++k) plain = !Brings_Breaks(steps[k]);
  if (plain) {
    // Without breaks every line stays a line: the steps run over the joined text as a whole.
    std::string text = list.Release_Joined_Text();
    Apply_Replace_Steps(text, steps, max_bytes, sharing);
    list.Take_Joined_Text(std::move(text));
    return;
  }
  // A step that brings a break (or the first step, over lines holding breaks of their own) runs
  // alone, and the lines are split after it, before the next step searches. The steps between
  // such steps bring none and meet a split page, which they leave split: they run as one.
  try {
    size_t k = 0;
    if (list.Split_Pending()) Rebuild(list, &steps, k++, limit(), follower);
    while (k < steps.Size()) {
      if (Brings_Breaks(steps[k]) || limit() > max_bytes) {
        Rebuild(list, &steps, k++, limit(), follower);
        continue;
      }
      size_t end = k;
      while (end < steps.Size() && !Brings_Breaks(steps[end])) ++end;
      std::string text = list.Release_Joined_Text();
      Apply_Replace_Steps_Shared(text, steps, k, end, max_bytes, sharing);
      list.Take_Joined_Text(std::move(text));
      k = end;
    }
  } catch (const Tq_Failure& failure) {
    if (failure.Kind() != "page too large") throw;
    // The report a page with breaks has always given.
    const std::string shown =
        max_bytes == kMax_Page_Bytes ? "1 GiB" : std::to_string(max_bytes) + " bytes";
    throw Tq_Failure("page too large", "Replace_In_List",
                     "The page would grow past " + shown + ".");
  }
}

}  // namespace tq
