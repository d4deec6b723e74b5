// Running an ordered list of whole-page replacements over a line list.
#pragma once

#include <string>
#include <vector>

#include "text/Line_List.h"

namespace tq {

// One replacement of the page's joined text.
struct Replace_Step {
  std::string search;
  std::string replacement;
  bool ignore_case;
};

// Applies the steps in order, each as Replace_In_List would.
void Apply_Steps(Line_List& list, const std::vector<Replace_Step>& steps);

}  // namespace tq
