#include "passes/Replace_Steps.h"

namespace tq {

void Apply_Steps(Line_List& list, const std::vector<Replace_Step>& steps) {
  for (const Replace_Step& step : steps)
    list.Replace_In_List(step.search, step.replacement, step.ignore_case);
}

}  // namespace tq
