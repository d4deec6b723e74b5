#include "passes/Write_Page.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "passes/Directives.h"
#include "passes/Get_Directive_Arg.h"
#include "text/Line_Scan.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// Collects output and hands it to the platform in large blocks.
class Block_Writer {
 public:
  // The buffer grows with the page: a small page reserves no large block.
  Block_Writer(Platform& platform, Newline newline) : platform_(platform), newline_(newline) {}
  // A page given up (memory ran out) is not written further: the failure report follows.
  ~Block_Writer() {
    if (std::uncaught_exceptions() == uncaught_) Flush();
  }
  void Append(const char* data, size_t count) {
    if (buffer_.size() + count > kBlock) {
      Flush();
      if (count >= kBlock) {
        platform_.Write_Stdout(data, count);
        return;
      }
    }
    buffer_.append(data, count);
  }
  // Whole lines, each ended by CR LF: written with the chosen newline.
  void Lines(const char* data, size_t count) {
    if (newline_ == Newline::kCr_Lf) return Append(data, count);
    const char* end = data + count;
    while (data < end) {
      const size_t left = static_cast<size_t>(end - data);
      const char* lf = static_cast<const char*>(std::memchr(data, '\n', left));
      if (lf == nullptr) return Append(data, left);
      const bool cr = lf > data && lf[-1] == '\r';
      Append(data, static_cast<size_t>(lf - data) - (cr ? 1 : 0));
      Append("\n", 1);
      data = lf + 1;
    }
  }
  void Tabs(int32_t level) {
    static const std::string kTabs(4096, '\t');
    for (int64_t left = level; left > 0; left -= static_cast<int64_t>(kTabs.size()))
      Append(kTabs.data(),
             static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kTabs.size()))));
  }
  void Flush() {
    if (!buffer_.empty()) platform_.Write_Stdout(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  Platform& platform_;
  const Newline newline_;
  std::string buffer_;
  const int uncaught_ = std::uncaught_exceptions();
};

// Every indentation directive starts with this byte: only the lines holding it need a look.
constexpr char kIndent_Start = Directive_Prefix(Directive_Pass::kIndentation).front();

int32_t Wrapping_Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Applies the indentation directive the line holds, if any; true when it holds one.
bool Apply_Ident_Directive(std::string_view line, int32_t& level, int32_t& saved) {
  const std::optional<Directive_Kind> kind = Find_Directive(line, Directive_Pass::kIndentation);
  if (kind == Directive_Kind::kPush_Indent) {
    saved = level;
  } else if (kind == Directive_Kind::kPop_Indent) {
    level = saved;
  } else if (kind == Directive_Kind::kIndent) {
    std::string arg = Get_Directive_Arg(line);
    if (!arg.empty()) {
      if (arg[0] == '+')
        level = Wrapping_Add(level, Int_Or_Default(arg, 1));
      else if (arg[0] == '-')
        level = Wrapping_Add(level, Int_Or_Default(arg, -1));
      else
        level = Int_Or_Default(arg, level);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

void Write_Page(const Line_List& source, Platform& platform, Newline newline) {
  const std::string& text = source.Get_Joined_Text();
  Block_Writer out(platform, newline);
  int32_t level = 0, saved = 0;
  if (source.Split_Pending()) {
    // Lines may hold breaks of their own: each is taken whole from the list.
    for (size_t i = 0; i < source.Line_Count(); ++i) {
      const std::string line = source.Get_Line(i);
      if (Apply_Ident_Directive(line, level, saved) || Is_Blank(line)) continue;
      out.Tabs(level);
      if (newline == Newline::kLf) {
        out.Lines(line.data(), line.size());
        out.Append("\n", 1);
      } else {
        out.Append(line.data(), line.size());
        out.Append("\r\n", 2);
      }
    }
    return;
  }
  const char* base = text.data();
  const size_t size = text.size();
  Byte_Finder lf(base, size, '\n');
  const char* percent_hit = static_cast<const char*>(std::memchr(base, kIndent_Start, size));
  size_t percent = percent_hit ? static_cast<size_t>(percent_hit - base) : size;
  size_t run = size;  // start of lines written as they stand (level 0 or less); size: none
  auto close_run = [&](size_t upto) {
    if (run != size) out.Lines(base + run, upto - run);
    run = size;
  };
  // While the level is 0 or less only blank lines and lines holding kIndent_Start need a look:
  // the lines between are written as they stand.
  Line_Start_Finder maybe_blank(base, size, nullptr, 0);
  for (size_t p = 0; p < size;) {
    if (level <= 0) {
      const size_t candidate = maybe_blank.Next(p);
      const size_t skip_to = percent < candidate ? Line_Around(text, percent).start : candidate;
      if (skip_to > p) {
        if (run == size) run = p;
        p = skip_to;
        if (p >= size) break;
      }
    }
    const size_t next = lf.Next(p) + 1;
    const std::string_view line(base + p, next - p - 2);
    if (percent < next) {
      const char* hit = static_cast<const char*>(
          std::memchr(base + next, kIndent_Start, size - std::min(next, size)));
      percent = hit ? static_cast<size_t>(hit - base) : size;
      if (Apply_Ident_Directive(line, level, saved)) {
        close_run(p);
        p = next;
        continue;
      }
    }
    // A line whose first byte is above blank is not blank: most lines end the test there.
    if (static_cast<uint8_t>(base[p]) <= 32 && Is_Blank(line)) {
      close_run(p);
    } else if (level <= 0) {
      if (run == size) run = p;
    } else {
      out.Tabs(level);
      out.Lines(base + p, next - p);
    }
    p = next;
  }
  close_run(size);
}

}  // namespace tq
