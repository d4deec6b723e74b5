#include <string_view>

#include "text/Line_List.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

void Apply_Steps(Line_List& list, const Replace_Step_List& steps, size_t max_bytes,
                 const Replace_Sharing& sharing) {
  if (steps.Empty()) return;
  bool plain = !list.Split_Pending();
  for (size_t k = 0; k < steps.Size() && plain; ++k)
    plain = !Holds_Break(steps[k].search) && !Holds_Break(steps[k].replacement);
  if (!plain) {
    // A break splits lines at the step that brings it: the steps run one by one.
    for (size_t k = 0; k < steps.Size(); ++k)
      list.Replace_In_List(steps[k].search, steps[k].replacement, steps[k].ignore_case, max_bytes,
                           steps.Page_Charset());
    return;
  }
  // Without breaks every rebuild of the list gives back the text it was given, so the
  // steps can run over the joined text as a whole.
  std::string text = list.Release_Joined_Text();
  Apply_Replace_Steps(text, steps, max_bytes, sharing);
  list.Take_Joined_Text(std::move(text));
}

}  // namespace tq
