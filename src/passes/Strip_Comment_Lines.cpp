#include "passes/Strip_Comment_Lines.h"

#include <cstring>
#include <string>

#include "text/Text_Ops.h"

namespace tq {

bool Is_Comment_Line(std::string_view line) {
  std::string_view t = Trim_Text(line);
  if (t.empty()) return false;
  return t[0] == ';' || t.substr(0, 2) == "//" || t.substr(0, 3) == "rem";
}

namespace {

// A kept line that opens a script element goes one level in, one that only closes it out.
void Count_Script_Tags(std::string_view line, int& script_depth) {
  if (Find_Lower_Ascii(line, "<script", 0) != std::string_view::npos)
    ++script_depth;
  else if (Find_Lower_Ascii(line, "</script", 0) != std::string_view::npos)
    --script_depth;
}

// The walk by index, for a list whose lines may hold breaks of their own.
void Strip_Line_By_Line(Line_List& list) {
  int script_depth = 0;
  for (size_t i = 0; i < list.Line_Count();) {
    const std::string line = list.Get_Line(i);
    if (script_depth == 0 && Is_Comment_Line(line)) {
      list.Delete_Line(i);
      continue;
    }
    Count_Script_Tags(line, script_depth);
    ++i;
  }
}

}  // namespace

void Strip_Comment_Lines(Line_List& list) {
  if (list.Split_Pending()) {
    Strip_Line_By_Line(list);
    return;
  }
  // One sweep that moves the kept lines forward in place.
  std::string text = list.Release_Joined_Text();
  char* base = text.data();
  const char* end = base + text.size();
  char* write = base;
  int script_depth = 0;
  for (char* p = base; p < end;) {
    char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* next = lf ? lf + 1 : const_cast<char*>(end);
    std::string_view line(p, static_cast<size_t>(next - p) - 2);
    if (script_depth == 0 && Is_Comment_Line(line)) {
      p = next;
      continue;
    }
    Count_Script_Tags(line, script_depth);
    if (write != p) std::memmove(write, p, static_cast<size_t>(next - p));
    write += next - p;
    p = next;
  }
  text.resize(static_cast<size_t>(write - base));
  list.Take_Joined_Text(std::move(text));
}

}  // namespace tq
