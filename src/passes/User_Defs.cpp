#include "passes/User_Defs.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "passes/Directive_Arg.h"
#include "passes/Replace_Steps.h"
#include "passes/Strip_Comment_Lines.h"
#include "text/Text_Ops.h"

namespace tq {

bool Load_Lines(Platform& platform, const std::string& name, Line_List& list) {
  std::string bytes;
  if (!platform.Read_Existing_File(name, bytes)) return false;
  list.Set_From_Text(std::move(bytes));
  list.Normalise_Lines();
  return true;
}

void Include_User_Defs(Run_Context& run, Line_List& source, Line_List& include_lines,
                       Line_List& user_defs) {
  static constexpr std::string_view kDirective = "%include_usr%";
  if (Find_Lower_Ascii(source.Get_Joined_Text(), kDirective, 0) == std::string::npos) return;
  // The directive lines that load a file go; the lines between move forward in place.
  std::string text = source.Release_Joined_Text();
  char* base = text.data();
  size_t write = 0, done = 0;  // the lines from done on wait to be moved to write
  for (size_t hit = Find_Lower_Ascii(text, kDirective, 0); hit != std::string::npos;
       hit = Find_Lower_Ascii(text, kDirective, done)) {
    const auto [start, next] = Line_Around(text, hit);
    const std::string arg = Get_Directive_Arg(Line_Span{start, next}.In(text));
    if (Load_Lines(run.platform, arg, include_lines)) {
      Strip_Comment_Lines(include_lines);
      user_defs.Append_Lines(include_lines);
      if (write != done) std::memmove(base + write, base + done, start - done);
      write += start - done;
      done = next;
    } else {
      run.Warn(">>> (%include_usr%) Warning: include file <" + arg + "> not found!");
      // The line stays: it moves with the lines after it.
      if (write != done) std::memmove(base + write, base + done, next - done);
      write += next - done;
      done = next;
    }
  }
  if (write != done) std::memmove(base + write, base + done, text.size() - done);
  text.resize(write + text.size() - done);
  source.Take_Joined_Text(std::move(text));
}

std::vector<Replace_Step> User_Def_Steps(const Line_List& user_defs) {
  // The first definition of a name, ignoring case, gives the value of every entry of that name.
  std::vector<Replace_Step> steps;
  std::unordered_map<std::string, std::string_view> first_value;
  For_Each_Line(user_defs.Get_Joined_Text(), [&](std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    std::string_view name = line.substr(0, eq);
    auto it = first_value.try_emplace(Upper_Locale(name), line.substr(eq + 1)).first;
    steps.push_back(Replace_Step{std::string(name), std::string(it->second), true});
  });
  return steps;
}

void Apply_User_Defs(const Line_List& user_defs, Line_List& source) { Apply_Steps(source, User_Def_Steps(user_defs)); }

}  // namespace tq
