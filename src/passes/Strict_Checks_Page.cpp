// The checks of --strict that read the whole page about to get its entities: <pre> blocks
// holding blank lines, and UTF-8 read as Windows-1252.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "passes/Entities.h"
#include "passes/Insert_Files.h"
#include "passes/Strict_Checks.h"
#include "text/Byte_Vector.h"
#include "text/Piece_Sharing.h"
#include "text/Text_Ops.h"
#include "text/Utf8.h"

namespace tq {

namespace {

// A "<pre" or "</pre" tag of the page.
struct Pre_Tag {
  size_t at;
  bool closes;
};

// Appends to tags every "<pre" and "</pre" tag (any letter case; a tag's name ends at ">" or a
// blank) that starts in text[from, to), which ends at a line's end.
void Find_Pre_Tags(std::string_view text, size_t from, size_t to, std::vector<Pre_Tag>& tags) {
  auto at_tag = [&](size_t at) {
    const bool closes = text[at + 1] == '/';
    const std::string_view name = closes ? "</pre" : "<pre";
    const size_t end = at + name.size();
    if (end > to || Find_Lower_Ascii(text.substr(at, name.size()), name, 0) != 0) return;
    if (end < to && text[end] != '>' && static_cast<unsigned char>(text[end]) > 32) return;
    tags.push_back(Pre_Tag{at, closes});
  };
  // 16 places at a time: "<", and 3 bytes on "e" or "r" in any letter case (| 0x20 makes a
  // letter small), as in "<pre" and "</pr"; each then compared in full.
  using namespace bytes;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  auto places = [&](size_t at) {  // bit i: a tag may start at at + i
    const Vector fourth = Or(Load(t + at + 3), Splat(0x20));
    return static_cast<uint64_t>(
        Mask(And(Equal(Load(t + at), Splat('<')),
                 Or(Equal(fourth, Splat('e')), Equal(fourth, Splat('r'))))));
  };
  size_t at = from;
  for (; at + 67 <= to; at += 64) {
    uint64_t mask =
        places(at) | places(at + 16) << 16 | places(at + 32) << 32 | places(at + 48) << 48;
    while (mask != 0) {
      at_tag(at + static_cast<size_t>(std::countr_zero(mask)));
      mask &= mask - 1;
    }
  }
  for (; at + 4 <= to; ++at)
    if (t[at] == '<') at_tag(at);
}

// Warns once for every <pre> block of tags that holds a blank line.
void Warn_Blank_Lines_In_Pre(Run_Context& run, std::string_view text,
                             const std::vector<std::vector<Pre_Tag>>& found) {
  // The pre form of an insertion: its lines are the file's as they are, its tags tq's.
  auto pre_form_start = [&](std::string_view line) {
    return line.starts_with(kStart_Marker) && line.ends_with(kPre_Start_Tail);
  };
  auto pre_form_tag = [&](const Pre_Tag& tag) {
    const std::string_view line = Line_Around(text, tag.at).In(text);
    return tag.closes ? line.starts_with(kPre_End_Marker) : pre_form_start(line);
  };
  bool open = false;
  size_t opened = 0;  // the open block's tag
  auto check_block = [&](size_t close_line) {
    bool in_pre_form = false;
    for (size_t line = Line_Around(text, opened).next; line < close_line;) {
      const size_t next = text.find('\n', line) + 1;
      const std::string_view bytes = text.substr(line, next - line - 2);
      if (in_pre_form || pre_form_start(bytes)) {
        in_pre_form = !bytes.starts_with(kPre_End_Marker);
      } else if (Is_Blank(bytes)) {
        run.Held_At(line);
        run.Warn_Strict(run.origins->At(Line_Index_At(text, line)),
                        "blank line inside <pre> removed");
        return;
      }
      line = next;
    }
  };
  for (const std::vector<Pre_Tag>& tags : found)
    for (const Pre_Tag& tag : tags) {
      if (open == tag.closes && !pre_form_tag(tag)) {
        if (open) check_block(Line_Around(text, tag.at).start);
        open = !open;
        opened = tag.at;
      }
    }
  if (open) check_block(text.size());
}

}  // namespace

void Check_Page_Bytes(Run_Context& run, const Line_List& source, bool read_as_1252_unasked) {
  // The letter rows' bytes: in valid UTF-8 each of them stands inside a character.
  static constexpr auto kLetters = [] {
    std::array<char, kLetter_Rows> bytes{};
    for (size_t k = 0; k < kLetter_Rows; ++k) bytes[k] = Entity_Table[k].search[0];
    return bytes;
  }();
  const std::string& text = source.Get_Joined_Text();
  // One read of the page, in pieces of whole lines at the same time where the platform can:
  // no tag and no character runs across a line break.
  const std::vector<Text_Piece> pieces =
      Cut_Pieces(text, size_t{256} << 10, [&](size_t to) { return text[to - 1] == '\n'; });
  std::vector<std::vector<Pre_Tag>> tags(pieces.size());
  std::vector<char> valid(pieces.size());
  std::vector<size_t> lead(pieces.size());
  Share_Out(&run.platform, pieces.size(), [&](size_t k) {
    const auto [from, to] = pieces[k];
    if (read_as_1252_unasked)
      valid[k] = Is_Valid_Utf8(std::string_view(text).substr(from, to - from),
                               std::string_view(kLetters.data(), kLetters.size()), &lead[k]);
    Find_Pre_Tags(text, from, to, tags[k]);
  });
  size_t at = std::string::npos;
  for (size_t k = pieces.size(); read_as_1252_unasked && k-- > 0;) {
    if (!valid[k]) {
      at = std::string::npos;
      break;
    }
    if (lead[k] != std::string::npos) at = pieces[k].from + lead[k];
  }
  // The page's first UTF-8 is warned before its <pre> blocks are looked at: the warnings are
  // written down the page.
  run.With_Held_Warnings([&] {
    if (at != std::string::npos && Find_Lower_Ascii(text, "charset=", 0) == std::string::npos) {
      run.Held_At(at);
      size_t end = at + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      run.Warn_Strict(run.origins->At(Line_Index_At(text, at)),
                      "the page is UTF-8 read as windows-1252, and its entities break " +
                          Quote(std::string_view(text).substr(at, end - at)) +
                          ": add <meta charset=\"utf-8\">, or give --charset=utf-8 or "
                          "--charset=auto");
    }
    Warn_Blank_Lines_In_Pre(run, text, tags);
  });
}

}  // namespace tq
