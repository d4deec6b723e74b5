#include "passes/Insert_Files.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "passes/Directive_Arg.h"
#include "passes/Strip_Comment_Lines.h"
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

// A directive line met by a walk.
struct Directive {
  size_t start, next;  // the line and the one after it
  int depth;
  bool pre;
  std::string arg;
};

// Reads the files of a walk's directives ahead of their turn, in growing batches that
// the platform may read at once. Only reading happens early: warnings and failures
// still come at each directive's own turn.
class Read_Ahead {
 public:
  Read_Ahead(Platform& platform, const std::vector<Directive>& directives)
      : platform_(platform), directives_(directives) {}
  // The read of directive d; directives are taken in order.
  File_Read Take(size_t d) {
    if (d >= batch_start_ + batch_.size()) Read_From(d);
    return std::move(batch_[d - batch_start_]);
  }

 private:
  void Read_From(size_t d) {
    // A batch holds up to 16 MB of what the last one read, and 16 to 512 files.
    size_t bytes = 0;
    for (const File_Read& r : batch_) bytes += r.content.capacity();
    batch_size_ = bytes < (16u << 20) ? std::min<size_t>(batch_size_ * 2, 512) : 16;
    std::vector<std::string> names;
    std::vector<size_t> slots;
    for (size_t i = d; i < directives_.size() && names.size() < batch_size_; ++i) {
      slots.push_back(names.size());
      if (directives_[i].depth < kMax_Insert_Depth) names.push_back(directives_[i].arg);
    }
    std::vector<File_Read> reads = platform_.Read_Existing_Files(names);
    batch_.assign(slots.size(), File_Read{});
    for (size_t i = 0; i < slots.size(); ++i)
      if (directives_[d + i].depth < kMax_Insert_Depth) batch_[i] = std::move(reads[slots[i]]);
    batch_start_ = d;
  }

  Platform& platform_;
  const std::vector<Directive>& directives_;
  std::vector<File_Read> batch_;
  size_t batch_start_ = 0;
  size_t batch_size_ = 8;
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
    // The directives of this walk, from the bottom up, and the files they will read.
    std::vector<Directive> directives;
    for (size_t c = candidates.size(); c-- > 0;) {
      const Candidate& cand = candidates[c];
      size_t next = text.find('\n', cand.start) + 1;
      std::string_view line(text.data() + cand.start, next - cand.start - 2);
      bool pre = Find_Lower_Ascii(line, kPre, 0) != std::string_view::npos;
      if (!pre && Find_Lower_Ascii(line, kPlain, 0) == std::string_view::npos) continue;
      directives.push_back(Directive{cand.start, next, cand.depth, pre, Get_Directive_Arg(line)});
    }
    Read_Ahead ahead(run.platform, directives);
    std::vector<Insertion> insertions;  // bottom up
    for (size_t d = 0; d < directives.size(); ++d) {
      const Directive& dir = directives[d];
      const std::string& arg = dir.arg;
      if (dir.depth >= kMax_Insert_Depth) {
        Warn_Nested(run, arg);
        continue;
      }
      File_Read read = ahead.Take(d);
      if (read.failure) std::rethrow_exception(read.failure);
      if (!read.exists) {
        run.Warn(">>> (%insert_file%) Warning: include file <" + arg + "> not found!");
        continue;
      }
      include_lines.Set_From_Text(std::move(read.content));
      include_lines.Normalise_Lines();
      if (dir.pre)
        Escape_For_Pre(include_lines);
      else
        Strip_Comment_Lines(include_lines);
      const std::string path = Replace_All(arg, "\\", "/");
      std::string block;
      const std::string& body = include_lines.Get_Joined_Text();
      block.reserve(body.size() + 2 * path.size() + 96);
      block += "<!-- tq: start of include file \"" + path + "\" -->";
      block += dir.pre ? " <pre>\r\n" : "\r\n";
      block += body;
      block += dir.pre ? "</pre> <!-- tq: end of include file \"" : "<!-- tq: end of include file \"";
      block += path + "\" -->\r\n";
      if (page_size - (dir.next - dir.start) + block.size() > size_cap) {
        Warn_Nested(run, arg);
        capped = true;
        break;
      }
      page_size = page_size - (dir.next - dir.start) + block.size();
      insertions.push_back(Insertion{dir.start, dir.next, std::move(block), dir.depth + 1});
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
