#include "passes/Insert_Files.h"

#include <string>
#include <string_view>
#include <vector>

#include "passes/Directive_Arg.h"
#include "passes/Strip_Comment_Lines.h"
#include "passes/User_Defs.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

constexpr std::string_view kCommon = "%insert_file";
constexpr std::string_view kPlain = "%insert_file%";
constexpr std::string_view kPre = "%insert_file_aspre";

// A line that holds "%insert_file" somewhere, and how deep in insertions it stands.
struct Candidate {
  size_t start;  // offset of the line in the joined text
  int depth;
};

// An insertion decided during a walk: the line at start is replaced by block.
struct Insertion {
  size_t start, next;
  std::string block;
  int depth;
};

// Appends to out the lines of text (placed at offset base) that hold "%insert_file".
void Collect_Candidates(std::string_view text, size_t base, int depth, std::vector<Candidate>& out) {
  size_t hit = Find_Lower_Ascii(text, kCommon, 0);
  while (hit != std::string_view::npos) {
    size_t start = text.rfind('\n', hit);
    start = start == std::string_view::npos ? 0 : start + 1;
    out.push_back(Candidate{base + start, depth});
    size_t next = text.find('\n', hit);
    if (next == std::string_view::npos) break;
    hit = Find_Lower_Ascii(text, kCommon, next + 1);
  }
}

// The pre form shows the file's text as it is: "&", "<" and ">" escaped.
void Escape_For_Pre(Line_List& lines) {
  const std::string& text = lines.Get_Joined_Text();
  if (text.find_first_of("&<>") == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  lines.Take_Joined_Text(std::move(out));
}

void Warn_Nested(Run_Context& run, const std::string& arg) {
  run.Warn(">>> (%insert_file%) Warning: include file <" + arg + "> nested too deeply, not inserted!");
}

}  // namespace

void Insert_Files(Run_Context& run, Line_List& source, Line_List& include_lines, size_t size_cap) {
  std::vector<Candidate> candidates;
  Collect_Candidates(source.Get_Joined_Text(), 0, 0, candidates);
  bool capped = false;
  while (!candidates.empty() && !capped) {
    const std::string& text = source.Get_Joined_Text();
    size_t page_size = text.size();
    std::vector<Insertion> insertions;  // bottom up
    for (size_t c = candidates.size(); c-- > 0;) {
      const Candidate& cand = candidates[c];
      size_t next = text.find('\n', cand.start) + 1;
      std::string_view line(text.data() + cand.start, next - cand.start - 2);
      bool pre = Find_Lower_Ascii(line, kPre, 0) != std::string_view::npos;
      if (!pre && Find_Lower_Ascii(line, kPlain, 0) == std::string_view::npos) continue;
      std::string arg = Get_Directive_Arg(line);
      if (cand.depth >= kMax_Insert_Depth) {
        Warn_Nested(run, arg);
        continue;
      }
      if (!Load_Lines(run.platform, arg, include_lines)) {
        run.Warn(">>> (%insert_file%) Warning: include file <" + arg + "> not found!");
        continue;
      }
      if (pre)
        Escape_For_Pre(include_lines);
      else
        Strip_Comment_Lines(include_lines);
      const std::string path = Replace_All(arg, "\\", "/");
      std::string block;
      const std::string& body = include_lines.Get_Joined_Text();
      block.reserve(body.size() + 2 * path.size() + 96);
      block += "<!-- tq: start of include file \"" + path + "\" -->";
      block += pre ? " <pre>\r\n" : "\r\n";
      block += body;
      block += pre ? "</pre> <!-- tq: end of include file \"" : "<!-- tq: end of include file \"";
      block += path + "\" -->\r\n";
      if (page_size - (next - cand.start) + block.size() > size_cap) {
        Warn_Nested(run, arg);
        capped = true;
        break;
      }
      page_size = page_size - (next - cand.start) + block.size();
      insertions.push_back(Insertion{cand.start, next, std::move(block), cand.depth + 1});
    }
    if (insertions.empty()) break;

    // One sweep builds the new page and finds the lines the next walk looks at.
    std::string out;
    out.reserve(page_size);
    std::vector<Candidate> next_candidates;
    size_t done = 0, c = 0;
    for (size_t i = insertions.size(); i-- > 0;) {
      const Insertion& ins = insertions[i];
      for (; c < candidates.size() && candidates[c].start < ins.start; ++c)
        next_candidates.push_back(Candidate{candidates[c].start - done + out.size(), candidates[c].depth});
      if (c < candidates.size() && candidates[c].start == ins.start) ++c;
      out.append(text, done, ins.start - done);
      Collect_Candidates(ins.block, out.size(), ins.depth, next_candidates);
      out += ins.block;
      done = ins.next;
    }
    for (; c < candidates.size(); ++c)
      next_candidates.push_back(Candidate{candidates[c].start - done + out.size(), candidates[c].depth});
    out.append(text, done, std::string::npos);
    source.Take_Joined_Text(std::move(out));
    candidates = std::move(next_candidates);
  }
}

}  // namespace tq
