#include "passes/Collapse_Blank_Lines.h"

#include <cstring>
#include <string>

#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"

namespace tq {

void Collapse_Blank_Lines(Line_List& source) {
  // Replacing CR LF CR LF by CR LF until none is left removes every empty line after
  // the first line; a leading run of them ends as one empty first line. The first
  // replacement splits lines holding breaks of their own; splitting them first ends
  // with the same lines.
  const std::string& joined = source.Get_Joined_Text();
  // Where every CR comes before an LF, CR LF CR LF is an LF with a CR after it.
  const bool split = source.Split_Pending();
  Pattern_Finder empty_line;
  empty_line.Reset_Exact(split ? "\r\n\r\n" : "\n\r");
  if (empty_line.Find(joined.data(), joined.size(), 0) == Pattern_Finder::kNone) return;
  if (split) source.Normalise_Lines();
  std::string text = source.Release_Joined_Text();
  char* base = text.data();
  const size_t size = text.size();
  // The kept lines move forward in place; a leading run of empty lines keeps one.
  size_t p = 0, write = 0;
  if (text.compare(0, 2, "\r\n") == 0) {
    write = 2;
    while (text.compare(p, 2, "\r\n") == 0) p += 2;
  }
  size_t run = p;  // the kept lines from run on wait to be moved to write
  auto move_run = [&](size_t stop) {
    if (write != run) std::memmove(base + write, base + run, stop - run);
    write += stop - run;
  };
  Byte_Finder lf(base, size, '\n');
  while (p < size) {
    const size_t next = lf.Next(p) + 1;
    if (next - p == 2) {
      move_run(p);
      run = next;
    }
    p = next;
  }
  move_run(size);
  text.resize(write);
  source.Take_Joined_Text(std::move(text));
}

}  // namespace tq
