#include "passes/Replace_Steps.h"

#include <string_view>

namespace tq {

namespace {
bool Holds_Break(std::string_view t) { return t.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }
}  // namespace

void Apply_Steps(Line_List& list, const std::vector<Replace_Step>& steps, size_t max_bytes) {
  if (steps.empty()) return;
  bool plain = !list.Split_Pending();
  for (const Replace_Step& step : steps)
    plain = plain && !Holds_Break(step.search) && !Holds_Break(step.replacement);
  if (!plain) {
    // A break splits lines at the step that brings it: the steps run one by one.
    for (const Replace_Step& step : steps) list.Replace_In_List(step.search, step.replacement, step.ignore_case);
    return;
  }
  // Without breaks every rebuild of the list gives back the text it was given, so the
  // steps can run over the joined text as a whole.
  std::string text = list.Release_Joined_Text();
  Apply_Replace_Steps(text, steps, max_bytes);
  list.Take_Joined_Text(std::move(text));
}

}  // namespace tq
