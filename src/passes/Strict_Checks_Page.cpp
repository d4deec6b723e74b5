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
#include "passes/Line_Origins.h"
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
// blank) that starts in text[from, to), which ends at a line's end; gives whether those bytes
// hold a "$".
bool Find_Pre_Tags(std::string_view text, size_t from, size_t to, std::vector<Pre_Tag>& tags) {
  auto at_tag = [&](size_t at) {
    const bool closes = text[at + 1] == '/';
    const std::string_view name = closes ? "</pre" : "<pre";
    const size_t end = at + name.size();
    if (end > to || Find_Lower_Ascii(text.substr(at, name.size()), name, 0) != 0) return;
    if (end < to && text[end] != '>' && static_cast<unsigned char>(text[end]) > 32) return;
    tags.push_back(Pre_Tag{at, closes});
  };
  // 64 bytes at a time, each read once: the places of "<", of "e" or "r" in any letter case
  // (| 0x20 makes a letter small) and of "$" as bit masks. A tag may start where "<" stands
  // and "e" or "r" stands 3 bytes on, as in "<pre" and "</pr" (the bits of the next 64 bytes
  // give the last 3); each such place is then compared in full.
  using namespace bytes;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  struct Masks {
    uint64_t open = 0, letter = 0, dollar = 0;
  };
  auto masks_at = [&](size_t at) {
    Masks m;
    for (int i = 0; i < 4; ++i) {
      const Vector v = Load(t + at + 16 * i);
      const Vector small = Or(v, Splat(0x20));
      const int shift = 16 * i;
      m.open |= static_cast<uint64_t>(Mask(Equal(v, Splat('<')))) << shift;
      m.letter |=
          static_cast<uint64_t>(Mask(Or(Equal(small, Splat('e')), Equal(small, Splat('r')))))
          << shift;
      m.dollar |= static_cast<uint64_t>(Mask(Equal(v, Splat('$')))) << shift;
    }
    return m;
  };
  bool dollar = false;
  size_t at = from;
  if (at + 128 <= to) {
    Masks here = masks_at(at);
    for (; at + 128 <= to; at += 64) {
      const Masks next = masks_at(at + 64);
      dollar = dollar || here.dollar != 0;
      uint64_t mask = here.open & (here.letter >> 3 | next.letter << 61);
      while (mask != 0) {
        at_tag(at + static_cast<size_t>(std::countr_zero(mask)));
        mask &= mask - 1;
      }
      here = next;
    }
  }
  for (; at < to; ++at) {
    dollar = dollar || t[at] == '$';
    if (t[at] == '<' && at + 4 <= to) at_tag(at);
  }
  return dollar;
}

// The place (offset and origin) of the first blank line of every <pre> block of tags that
// holds one. The pre form of an
// insertion is told by the lines' origins, with the markers or without them: its lines are the
// file's as they are, its two tag lines (at its directive's place) tq's.
std::vector<std::pair<size_t, Line_Origin>> Blank_Lines_In_Pre(
    Run_Context& run, std::string_view text, const std::vector<std::vector<Pre_Tag>>& found) {
  std::vector<std::pair<size_t, Line_Origin>> blanks;
  const Line_Origins& origins = *run.origins;
  std::vector<Line_Origin> framing;  // the places of the pre form's directives
  for (uint32_t file = 1; file < origins.File_Count(); ++file)
    if (origins.Pre_Form(file)) framing.push_back(origins.Included_At(file));
  const auto before = [](const Line_Origin& a, const Line_Origin& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  };
  std::sort(framing.begin(), framing.end(), before);
  const auto framing_line = [&](Line_Origin where) {
    return std::binary_search(framing.begin(), framing.end(), where, before);
  };
  // The index of the line starting at offset, counted on from the last one asked for (the
  // offsets asked for grow).
  size_t counted = 0, counted_index = 0;
  const auto index_at = [&](size_t offset) {
    counted_index += Count_Line_Feeds(text.substr(counted, offset - counted));
    counted = offset;
    return counted_index;
  };
  bool open = false;
  size_t opened = 0, opened_index = 0;  // the open block's tag line: its start, its index
  auto check_block = [&](size_t close_line) {
    size_t line = text.find('\n', opened) + 1;
    for (size_t index = opened_index + 1; line < close_line; ++index) {
      const size_t next = text.find('\n', line) + 1;
      if (Is_Blank(text.substr(line, next - line - 2))) {
        const Line_Origin where = origins.At(index);
        if (!origins.Pre_Form(where.file) && !framing_line(where)) {
          blanks.emplace_back(line, where);
          return;
        }
      }
      line = next;
    }
  };
  for (const std::vector<Pre_Tag>& tags : found)
    for (const Pre_Tag& tag : tags) {
      if (open != tag.closes) continue;
      const size_t start = Line_Around(text, tag.at).start;
      const size_t index = index_at(start);
      if (!framing.empty() && framing_line(origins.At(index))) continue;
      if (open) check_block(start);
      open = !open;
      opened = start;
      opened_index = index;
    }
  if (open) check_block(text.size());
  return blanks;
}

}  // namespace

bool Check_Page_Bytes(Run_Context& run, const Line_List& source, bool read_as_1252_unasked) {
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
  std::vector<char> dollar(pieces.size());
  Share_Out(&run.platform, pieces.size(), [&](size_t k) {
    const auto [from, to] = pieces[k];
    const std::string_view piece = std::string_view(text).substr(from, to - from);
    if (read_as_1252_unasked)
      valid[k] = Is_Valid_Utf8(piece, std::string_view(kLetters.data(), kLetters.size()), &lead[k]);
    dollar[k] = Find_Pre_Tags(text, from, to, tags[k]);
  });
  size_t at = std::string::npos;
  for (size_t k = pieces.size(); read_as_1252_unasked && k-- > 0;) {
    if (!valid[k]) {
      at = std::string::npos;
      break;
    }
    if (lead[k] != std::string::npos) at = pieces[k].from + lead[k];
  }
  std::vector<std::pair<size_t, Line_Origin>> blanks = Blank_Lines_In_Pre(run, text, tags);
  // In the page's order: the UTF-8 warning among the blank lines'.
  auto blank = blanks.begin();
  if (at != std::string::npos && Find_Lower_Ascii(text, "charset=", 0) == std::string::npos) {
    for (; blank != blanks.end() && blank->first <= at; ++blank)
      run.Warn_Strict(blank->second, "blank line inside <pre> removed");
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    run.Warn_Strict(run.origins->At(Line_Index_At(text, at)),
                    "the page is UTF-8 read as windows-1252, and its entities break " +
                        Quote(std::string_view(text).substr(at, end - at)) +
                        ": add <meta charset=\"utf-8\">, or give --charset=utf-8 or "
                        "--charset=auto");
  }
  for (; blank != blanks.end(); ++blank)
    run.Warn_Strict(blank->second, "blank line inside <pre> removed");
  return std::find(dollar.begin(), dollar.end(), 1) != dollar.end();
}

}  // namespace tq
