#include "passes/Strip_Comment_Lines.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "passes/Line_Origins.h"
#include "text/Line_List.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"

namespace tq {

bool Is_Comment_Line(std::string_view line) {
  std::string_view t = Trim_Text(line);
  for (std::string_view marker : kComment_Markers)
    if (t.starts_with(marker)) return true;
  return false;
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
void Strip_Line_By_Line(Line_List& list, std::vector<uint32_t>* removed) {
  int script_depth = 0;
  uint32_t deleted = 0;
  for (size_t i = 0; i < list.Line_Count();) {
    const std::string line = list.Get_Line(i);
    if (script_depth == 0 && Is_Comment_Line(line)) {
      list.Delete_Line(i);
      if (removed != nullptr) removed->push_back(static_cast<uint32_t>(i) + deleted);
      ++deleted;
      continue;
    }
    Count_Script_Tags(line, script_depth);
    ++i;
  }
}

}  // namespace

void Strip_Comment_Lines(Line_List& list, std::vector<uint32_t>* removed) {
  if (list.Split_Pending()) {
    Strip_Line_By_Line(list, removed);
    return;
  }
  // One sweep that moves the runs of kept lines forward in place. The script tags are
  // looked for across the whole text and the lines that may be comments are found by their
  // first byte: the lines in between are not looked at.
  std::string text = list.Release_Joined_Text();
  const std::string_view all(text);
  char* base = text.data();
  const size_t size = text.size();
  // Both tags end in "script": one search for it, each hit told apart by the bytes before it.
  Pattern_Finder finder;
  finder.Reset_Ascii_Case("script");
  auto find = [&](size_t from) {
    const size_t hit = finder.Find(all.data(), all.size(), from);
    return hit == Pattern_Finder::kNone ? size : hit;
  };
  size_t hit = find(0);
  size_t write = 0, run = 0;  // the kept lines from run on wait to be moved to write
  int script_depth = 0;
  size_t counted = 0, line_index = 0;  // the lines before counted, for removed
  // Only two kinds of line matter: a line that may be a comment (its first byte is a
  // blank or a marker's first byte) and a line holding "script". The lines between are kept.
  static constexpr Comment_Starts kStarts = Comment_Marker_Starts();
  static_assert(kStarts.count <= 3, "the line start scan looks for three bytes at most");
  Line_Start_Finder maybe_comment(base, size, kStarts.bytes, kStarts.count);
  Byte_Finder lf(base, size, '\n');
  for (size_t p = 0; p < size;) {
    const size_t candidate = maybe_comment.Next(p);
    if (hit < candidate)
      p = Line_Around(all, hit).start;
    else
      p = candidate;
    if (p >= size) break;
    const size_t next = std::min(lf.Next(p) + 1, size);
    bool opens = false, closes = false;
    for (; hit < next; hit = find(hit + 1)) {
      opens = opens || (hit >= p + 1 && all[hit - 1] == '<');
      closes = closes || (hit >= p + 2 && all[hit - 1] == '/' && all[hit - 2] == '<');
    }
    if (script_depth == 0 && p == candidate &&
        Is_Comment_Line(std::string_view(base + p, next - p - 2))) {
      if (removed != nullptr) {  // the moves only reach bytes before the line being looked at
        line_index += Count_Line_Feeds(std::string_view(base + counted, p - counted));
        removed->push_back(static_cast<uint32_t>(line_index++));
        counted = next;
      }
      if (write != run) std::memmove(base + write, base + run, p - run);
      write += p - run;
      run = next;
    } else if (opens) {
      ++script_depth;
    } else if (closes) {
      --script_depth;
    }
    p = next;
  }
  if (write != run) std::memmove(base + write, base + run, size - run);
  write += size - run;
  text.resize(write);
  list.Take_Joined_Text(std::move(text));
}

}  // namespace tq
