#include "passes/Substitutions.h"

#include <string_view>

#include "passes/File_Functions.h"
#include "passes/Page_Variables.h"
#include "passes/User_Defs.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

namespace {

// Apply_Steps, following the lines with origins. Only a break (in a value, or held by a line
// since a function's result) changes which lines the page holds, and then Apply_Steps takes
// the steps one by one, each as Replace_In_List: so do these, and each rebuild is followed.
void Run_Steps(Line_List& source, const Replace_Step_List& steps, size_t max_bytes,
               Line_Origins* origins) {
  bool plain = !source.Split_Pending();
  for (size_t k = 0; k < steps.Size() && plain && origins != nullptr; ++k)
    plain = !Holds_Break(steps[k].search) && !Holds_Break(steps[k].replacement);
  if (origins == nullptr || steps.Empty() || plain) {
    Apply_Steps(source, steps, max_bytes);
    return;
  }
  for (size_t k = 0; k < steps.Size(); ++k) {
    const Replace_Step_View step = steps[k];
    Pattern_Finder finder;
    size_t first = Pattern_Finder::kNone;
    if (!step.search.empty()) {
      finder.Reset(step.search, step.ignore_case);
      const std::string& text = source.Get_Joined_Text();
      first = finder.Find(text.data(), text.size(), 0);
    }
    if (first != Pattern_Finder::kNone)
      origins->Follow_Rebuild(source, &finder, first, step.replacement);
    else if (source.Split_Pending())
      origins->Follow_Rebuild(source, nullptr, Line_Origins::kNo_Match, "");
    source.Replace_In_List(step.search, step.replacement, step.ignore_case, max_bytes);
  }
}

}  // namespace

// The built-ins, the parameters and the definitions are each a replacement over the joined
// page, and Apply_Steps runs an ordered list of them with the bytes of running them one by
// one: so the three lists joined into one give the same page as three runs. The inline
// functions come between the built-ins and the parameters. Each of them acts only on a call
// that starts with "%": when neither the page nor a built-in value holds one, no call can
// exist when they would run, they leave the page as it is, and the three lists run as one
// list in one go (a page without "%" is read once, not three times).
void Apply_Substitutions(Platform& platform, Line_List& source, const Substitution_Input& input) {
  const Charset& charset = *input.charset;
  Replace_Step_List steps = Builtin_Steps(platform, input.source_name, input.fixed_now);
  steps.Set_Charset(charset);
  bool functions = input.page_holds_percent;
  for (size_t k = 0; k < steps.Size() && !functions; ++k)
    functions = steps[k].replacement.find('%') != std::string_view::npos;
  if (functions) {
    Run_Steps(source, steps, input.max_bytes, input.origins);
    steps = Replace_Step_List();
    steps.Set_Charset(charset);
    Expand_File_Functions(platform, source, charset);
  }
  Add_Parameter_Steps(input.params, steps);
  // The definitions are needed only as steps from here on: a million of them are held once.
  Add_User_Def_Steps(input.user_defs, steps, &platform);
  input.user_defs.Clear_Lines();
  Run_Steps(source, steps, input.max_bytes, input.origins);
}

}  // namespace tq
