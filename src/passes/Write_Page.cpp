#include "passes/Write_Page.h"

#include <cstring>
#include <string>
#include <string_view>

#include "passes/Directive_Arg.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// Collects output and hands it to the platform in large blocks.
class Block_Writer {
 public:
  explicit Block_Writer(Platform& platform) : platform_(platform) { buffer_.reserve(kBlock); }
  ~Block_Writer() { Flush(); }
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
  void Tabs(int32_t level) {
    static const std::string kTabs(4096, '\t');
    for (int64_t left = level; left > 0; left -= static_cast<int64_t>(kTabs.size()))
      Append(kTabs.data(), static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kTabs.size()))));
  }
  void Flush() {
    if (!buffer_.empty()) platform_.Write_Stdout(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  Platform& platform_;
  std::string buffer_;
};

int32_t Wrapping_Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Applies the indentation directive the line holds, if any; true when it holds one.
bool Apply_Ident_Directive(std::string_view line, int32_t& level, int32_t& saved) {
  if (Find_Lower_Ascii(line, "%pushident%", 0) != std::string_view::npos) {
    saved = level;
  } else if (Find_Lower_Ascii(line, "%popident%", 0) != std::string_view::npos) {
    level = saved;
  } else if (Find_Lower_Ascii(line, "%ident%", 0) != std::string_view::npos) {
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

void Write_Page(const Line_List& source, Platform& platform) {
  const std::string& text = source.Get_Joined_Text();
  Block_Writer out(platform);
  int32_t level = 0, saved = 0;
  if (source.Split_Pending()) {
    // Lines may hold breaks of their own: each is taken whole from the list.
    for (size_t i = 0; i < source.Line_Count(); ++i) {
      const std::string line = source.Get_Line(i);
      if (Apply_Ident_Directive(line, level, saved) || Is_Blank(line)) continue;
      out.Tabs(level);
      out.Append(line.data(), line.size());
      out.Append("\r\n", 2);
    }
    return;
  }
  const char* base = text.data();
  const char* end = base + text.size();
  const char* percent = static_cast<const char*>(std::memchr(base, '%', text.size()));
  const char* run = nullptr;  // start of lines written as they stand (level 0 or less)
  auto close_run = [&](const char* upto) {
    if (run != nullptr) out.Append(run, static_cast<size_t>(upto - run));
    run = nullptr;
  };
  for (const char* p = base; p < end;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* next = lf ? lf + 1 : end;
    std::string_view line(p, static_cast<size_t>(next - p) - 2);
    if (percent != nullptr && percent < next) {
      percent = static_cast<const char*>(std::memchr(next, '%', static_cast<size_t>(end - next)));
      if (Apply_Ident_Directive(line, level, saved)) {
        close_run(p);
        p = next;
        continue;
      }
    }
    if (Is_Blank(line)) {
      close_run(p);
    } else if (level <= 0) {
      if (run == nullptr) run = p;
    } else {
      out.Tabs(level);
      out.Append(p, static_cast<size_t>(next - p));
    }
    p = next;
  }
  close_run(end);
}

}  // namespace tq
