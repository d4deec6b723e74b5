#include "passes/Substitutions.h"

#include <string_view>

#include "passes/File_Functions.h"
#include "passes/Page_Variables.h"
#include "passes/User_Defs.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// The built-ins, the parameters and the definitions are each a replacement over the joined
// page, and Apply_Steps runs an ordered list of them with the bytes of running them one by
// one: so the three lists joined into one give the same page as three runs. The inline
// functions come between the built-ins and the parameters. Each of them acts only on a call
// that starts with "%": when neither the page nor a built-in value holds one, no call can
// exist when they would run, they leave the page as it is, and the three lists run as one
// list in one go (a page without "%" is read once, not three times).
void Apply_Substitutions(Platform& platform, Line_List& source, const Substitution_Input& input) {
  const Charset& charset = input.charset;
  Replace_Step_List steps(Builtin_Steps(platform, input.source_name, input.fixed_now), charset);
  bool functions = input.page_holds_percent;
  for (size_t k = 0; k < steps.Size() && !functions; ++k)
    functions = steps[k].replacement.find('%') != std::string_view::npos;
  if (functions) {
    Apply_Steps(source, steps, input.max_bytes, {}, input.origins);
    steps = Replace_Step_List(charset);
    Expand_File_Functions(platform, source, charset);
  }
  Add_Parameter_Steps(input.params, steps);
  // The definitions are needed only as steps from here on: a million of them are held once.
  Add_User_Def_Steps(input.user_defs, steps, &platform);
  input.user_defs.Clear_Lines();
  Apply_Steps(source, steps, input.max_bytes, {}, input.origins);
}

}  // namespace tq
