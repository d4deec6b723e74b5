#include "passes/Insert_Files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Page_Limit.h"
#include "passes/Directives.h"
#include "passes/Get_Directive_Arg.h"
#include "passes/Strict_Checks.h"
#include "passes/Strip_Comment_Lines.h"
#include "text/Text_Ops.h"
#include "text/Utf8.h"

namespace tq {

namespace {

// Every line that may hold an insertion directive holds this.
constexpr std::string_view kCommon = Directive_Prefix(Directive_Pass::kInsert_Files);

// Offsets fit 32 bits: the page never passes 1 GiB. Compact records keep a page made of
// millions of insertions (a file that inserts itself twice) within its memory bound.
static_assert(kMax_Page_Bytes <= UINT32_MAX);

// A line that holds kCommon somewhere, and how deep in insertions it stands.
struct Candidate {
  uint32_t start;  // offset of the line in the joined text
  uint32_t depth : 31;
  uint32_t stayed : 1;  // the line stayed in an earlier walk: --strict has looked at it
};

// A directive line met by a walk.
struct Directive {
  uint32_t start, next;  // the line and the one after it
  uint32_t line;         // its index in the page, when origins are kept
  uint32_t block;        // index into the walk's blocks
  uint16_t depth;
  Directive_Kind kind;  // kInsert_File or kInsert_File_As_Pre
  bool stayed;          // as the candidate's
};

// What one directive text (form and argument) inserts during a walk. Within a walk
// every directive with the same text inserts the same block, so a file is read and
// prepared once a walk, however often it is named.
struct Block {
  Directive_Kind kind = Directive_Kind::kInsert_File;
  bool byte_order_mark = false;      // the file opened with one, dropped
  File_Read read;                    // its content goes into text
  std::string text;                  // markers and the prepared lines
  std::vector<uint32_t> candidates;  // lines of text holding kCommon
  bool track = false;                // origins are kept: kept is filled
  bool strict = false;               // --strict: rem_words is filled
  // The body's lines as stretches of the file's lines (first number, count). Held apart, so
  // that a block is no larger when origins are not kept (a page of 10,000 parts holds 10,000).
  std::unique_ptr<std::vector<std::pair<uint32_t, uint32_t>>> kept;
  std::span<const std::pair<uint32_t, uint32_t>> Kept() const {
    if (!kept) return {};
    return *kept;
  }
  // Under --strict, the lines dropped as comments for a word starting with "rem" (their
  // numbers in the file), warned at the block's first insertion.
  std::unique_ptr<std::vector<std::pair<uint32_t, std::string>>> rem_words;
};

// An insertion decided during a walk: the line at start is replaced by a block.
struct Insertion {
  uint32_t start, next, block, depth;
  uint32_t line;  // the directive's index in the page, when origins are kept
};

// The argument of the directive line at start.
std::string Arg_Of(const std::string& text, uint32_t start, uint32_t next) {
  return Get_Directive_Arg(std::string_view(text).substr(start, next - start - 2));
}

// Appends to out the starts of the lines of text that hold "%insert_file".
void Collect_Candidates(std::string_view text, std::vector<uint32_t>& out) {
  size_t hit = Find_Lower_Ascii(text, kCommon, 0);
  while (hit != std::string_view::npos) {
    const Line_Span line = Line_Around(text, hit);
    out.push_back(static_cast<uint32_t>(line.start));
    hit = Find_Lower_Ascii(text, kCommon, line.next);
  }
}

// The pre form shows the file's text as it is: "&", "<" and ">" escaped, in that order.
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

// Makes the block's text from the file's lines: comment lines stripped, or escaped for
// the pre form, framed by the markers (unless markers is false; the pre form keeps its tags).
void Prepare(Block& block, const std::string& arg, bool drop_byte_order_mark, bool markers) {
  if (drop_byte_order_mark) block.byte_order_mark = Drop_Byte_Order_Mark(block.read.content);
  Line_List include_lines;
  include_lines.Set_From_Text(std::move(block.read.content));
  include_lines.Normalise_Lines();
  // Filled only when origins are kept. No thread_local: a thread's first one registers a
  // destructor, which fails without a word of its own when memory has run out.
  std::vector<uint32_t> removed;
  const size_t read_lines = block.track ? Count_Lines(include_lines) : 0;
  const bool pre = block.kind == Directive_Kind::kInsert_File_As_Pre;
  if (pre)
    Escape_For_Pre(include_lines);
  else
    Strip_Comment_Lines(
        include_lines, block.track ? &removed : nullptr, [&](std::string_view line) {
          if (!block.strict || !Is_Rem_Word(line)) return;
          if (!block.rem_words)
            block.rem_words = std::make_unique<std::vector<std::pair<uint32_t, std::string>>>();
          block.rem_words->emplace_back(removed.back() + 1, line);
        });
  if (block.track) {
    block.kept = std::make_unique<std::vector<std::pair<uint32_t, uint32_t>>>(
        Kept_Line_Runs(read_lines, removed));
  }
  std::string path = arg;  // the marker path uses forward slashes
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string& body = include_lines.Get_Joined_Text();
  std::string& text = block.text;
  if (!markers) {
    text.reserve(body.size() + 16);
    if (pre) text += "<pre>\r\n";
    text += body;
    if (pre) text += "</pre>\r\n";
    Collect_Candidates(text, block.candidates);
    return;
  }
  text.reserve(body.size() + 2 * path.size() + 96);
  text += kStart_Marker;
  text += path;
  text += pre ? kPre_Start_Tail : std::string_view("\" -->");
  text += "\r\n";
  text += body;
  text += pre ? kPre_End_Marker : std::string_view("<!-- tq: end of include file \"");
  text += path;
  text += "\" -->\r\n";
  Collect_Candidates(text, block.candidates);
}

// Reads and prepares the blocks of a walk ahead of their turn, in growing batches that
// the platform may work on at once. Only this happens early: warnings and failures still
// come at each directive's own turn. A batch keeps one failure, its first block's: the
// blocks are met in increasing order, so no later one is needed once it is thrown.
class Read_Ahead {
 public:
  Read_Ahead(Platform& platform, std::vector<Block>& blocks, const std::vector<std::string>& names,
             bool drop_byte_order_marks, bool markers)
      : platform_(platform),
        blocks_(blocks),
        names_(names),
        drop_byte_order_marks_(drop_byte_order_marks),
        markers_(markers) {}
  // Makes sure block b (taken in increasing order) has been read and prepared; throws what
  // reading or preparing it threw.
  void Need(size_t b) {
    if (b == failed_) std::rethrow_exception(failure_);
    if (b < ready_upto_) return;
    // A batch holds 16 to 4,096 files, fewer again after a batch of 16 MB.
    size_t bytes = 0;
    for (size_t i = batch_from_; i < ready_upto_; ++i) bytes += blocks_[i].text.size();
    batch_size_ = bytes < (16u << 20) ? std::min<size_t>(batch_size_ * 4, 4096) : 16;
    batch_from_ = b;
    ready_upto_ = std::min(names_.size(), b + batch_size_);
    platform_.Run_Parallel(
        ready_upto_ - b,
        [this, b](size_t k) {
          Block& block = blocks_[b + k];
          try {
            block.read.exists = platform_.Read_Existing_File(names_[b + k], block.read.content);
            if (block.read.exists) Prepare(block, names_[b + k], drop_byte_order_marks_, markers_);
          } catch (...) {
            // Kept for the block's turn; keeping it allocates nothing.
            std::lock_guard<std::mutex> lock(failure_mutex_);
            if (b + k < failed_) {
              failed_ = b + k;
              failure_ = std::current_exception();
            }
          }
        },
        4);  // reading a file is mostly system calls: threads pay from a few files each
    if (b == failed_) std::rethrow_exception(failure_);
  }

 private:
  Platform& platform_;
  std::vector<Block>& blocks_;
  const std::vector<std::string>& names_;
  const bool drop_byte_order_marks_;
  const bool markers_;
  size_t batch_from_ = 0, ready_upto_ = 0, batch_size_ = 8;
  std::mutex failure_mutex_;
  size_t failed_ = SIZE_MAX;  // the first block of the batch that failed
  std::exception_ptr failure_;
};

void Warn_Nested(Run_Context& run, uint32_t line, const std::string& arg) {
  run.Warn_At_Line(
      line,
      ">>> (%insert_file%) Warning: include file <" + arg + "> nested too deeply, not inserted!",
      "%insert_file%: file '" + arg + "' nested too deeply, not inserted");
}

// The index in the page of every candidate's line (candidates in page order).
std::vector<uint32_t> Candidate_Lines(const std::string& text,
                                      const std::vector<Candidate>& candidates) {
  std::vector<uint32_t> lines;
  lines.reserve(candidates.size());
  size_t counted = 0, line = 0;
  for (const Candidate& c : candidates) {
    line += Count_Line_Feeds(std::string_view(text).substr(counted, c.start - counted));
    counted = c.start;
    lines.push_back(static_cast<uint32_t>(line));
  }
  return lines;
}

}  // namespace

void Insert_Files(Run_Context& run, Line_List& source, size_t size_cap) {
  std::vector<Candidate> candidates;
  {
    std::vector<uint32_t> starts;
    Collect_Candidates(source.Get_Joined_Text(), starts);
    for (uint32_t s : starts) candidates.push_back(Candidate{s, 0, 0});
  }
  bool capped = false;
  Line_Origins* origins = run.origins;
  while (!candidates.empty() && !capped) {
    const std::string& text = source.Get_Joined_Text();
    const std::vector<uint32_t> candidate_lines =
        origins != nullptr ? Candidate_Lines(text, candidates) : std::vector<uint32_t>();

    // The directives of this walk, from the bottom up, and the blocks they name.
    std::vector<Directive> directives;
    std::vector<Block> blocks;
    std::vector<std::string> names;  // the file of every block, in first-use order
    // By form and argument.
    std::array<std::unordered_map<std::string_view, uint32_t>,
               static_cast<size_t>(Directive_Kind::kCount)>
        block_of;
    for (size_t c = candidates.size(); c-- > 0;) {
      const Candidate& cand = candidates[c];
      const uint32_t next = static_cast<uint32_t>(text.find('\n', cand.start) + 1);
      std::string_view line(text.data() + cand.start, next - cand.start - 2);
      const std::optional<Directive_Kind> kind =
          Find_Directive(line, Directive_Pass::kInsert_Files);
      if (!kind) continue;
      Directive dir{cand.start,
                    next,
                    origins != nullptr ? candidate_lines[c] : 0,
                    0,
                    static_cast<uint16_t>(std::min<uint32_t>(cand.depth, kMax_Insert_Depth)),
                    *kind,
                    cand.stayed != 0};
      if (dir.depth < kMax_Insert_Depth) {
        std::string_view arg = Directive_Arg_View(line);
        auto [it, fresh] = block_of[static_cast<size_t>(*kind)].try_emplace(
            arg, static_cast<uint32_t>(blocks.size()));
        if (fresh) {
          blocks.emplace_back();
          blocks.back().kind = *kind;
          blocks.back().track = origins != nullptr;
          blocks.back().strict = run.strict;
          names.emplace_back(arg);
        }
        dir.block = it->second;
      }
      directives.push_back(dir);
    }

    Read_Ahead ahead(run.platform, blocks, names, run.drop_byte_order_marks, run.markers);
    std::vector<Insertion> insertions;  // bottom up
    size_t page_size = text.size();
    const auto decide = [&] {
      for (const Directive& dir : directives) {
        run.Held_At(dir.start);
        if (dir.depth >= kMax_Insert_Depth) {
          Warn_Nested(run, dir.line, Arg_Of(text, dir.start, dir.next));
          continue;
        }
        if (run.strict && !dir.stayed)
          Check_Directive_Start(run, Line_Span{dir.start, dir.next}.In(text), dir.kind,
                                origins->At(dir.line));
        ahead.Need(dir.block);
        Block& block = blocks[dir.block];
        if (!block.read.exists) {
          const std::string hint =
              run.strict ? Beside_Hint(run, origins->At(dir.line), names[dir.block]) : "";
          run.Warn_At_Line(
              dir.line,
              ">>> (%insert_file%) Warning: include file <" + names[dir.block] + "> not found" +
                  hint + "!",
              "%insert_file%: file '" + names[dir.block] + "' not found" + run.looked_in + hint);
          continue;
        }
        const size_t grown = page_size - (dir.next - dir.start) + block.text.size();
        if (grown > size_cap) {
          Warn_Nested(run, dir.line, names[dir.block]);
          capped = true;
          return;
        }
        page_size = grown;
        if (block.byte_order_mark) run.met_byte_order_mark = true;
        insertions.push_back(Insertion{dir.start, dir.next, dir.block, dir.depth + 1u, dir.line});
      }
    };
    // The walk goes up the page; its warnings are written down it, before a failure's report.
    run.With_Held_Warnings(decide);
    directives = std::vector<Directive>();
    if (insertions.empty()) break;

    // One sweep builds the new page and finds the lines the next walk looks at.
    std::string out;
    out.reserve(page_size);
    std::vector<Candidate> next_candidates;
    size_t done = 0, c = 0;
    // With origins, the new page's origins in the same sweep; old_line is the line at done.
    std::optional<Line_Origins::Builder> new_origins;
    if (origins != nullptr) new_origins.emplace(*origins);
    uint32_t old_line = 0;
    auto keep_up_to = [&](size_t upto) {
      for (; c < candidates.size() && candidates[c].start < upto; ++c)
        next_candidates.push_back(
            Candidate{static_cast<uint32_t>(candidates[c].start - done + out.size()),
                      candidates[c].depth, 1});
      out.append(text, done, upto - done);
    };
    for (size_t i = insertions.size(); i-- > 0;) {
      const Insertion& ins = insertions[i];
      keep_up_to(ins.start);
      if (c < candidates.size() && candidates[c].start == ins.start) ++c;
      Block& block = blocks[ins.block];
      if (new_origins) {
        // The markers (or the pre form's tags) stand for the directive; the body's lines keep
        // their numbers in the file.
        const bool framed = run.markers || block.kind == Directive_Kind::kInsert_File_As_Pre;
        new_origins->Keep(old_line, ins.line);
        old_line = ins.line + 1;
        const Line_Origin at = origins->At(ins.line);
        const uint32_t file = origins->Add_File(names[ins.block], at);
        if (block.kind == Directive_Kind::kInsert_File_As_Pre) origins->Set_Pre_Form(file);
        if (framed) new_origins->Add(at);
        for (const auto& [first, count] : block.Kept())
          new_origins->Add_Run(Line_Origin{file, first}, count);
        if (framed) new_origins->Add(at);
        // Once a block: a part inserted twice has the same lines.
        if (block.rem_words) {
          for (const auto& [number, line] : *block.rem_words)
            Warn_Rem_Word(run, Line_Origin{file, number}, line);
          block.rem_words.reset();
        }
      }
      for (uint32_t s : block.candidates)
        next_candidates.push_back(
            Candidate{static_cast<uint32_t>(out.size() + s), ins.depth & 0x7FFFFFFFu, 0});
      out += block.text;
      done = ins.next;
    }
    keep_up_to(text.size());
    insertions = std::vector<Insertion>();
    blocks.clear();
    candidates = std::vector<Candidate>();
    source.Take_Joined_Text(std::move(out));
    if (new_origins) {
      new_origins->Keep(old_line, Line_Origins::kOpen_End);
      new_origins->Finish(*origins);
    }
    candidates = std::move(next_candidates);
  }
}

}  // namespace tq
