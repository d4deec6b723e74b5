#include "passes/Entities.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Tq_Failure.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Utf8.h"

namespace tq {

const TReplaceRec Entity_Table[19] = {
    {"\xE4", "&auml;"},  {"\xF6", "&ouml;"}, {"\xFC", "&uuml;"},     {"\xC4", "&Auml;"},
    {"\xD6", "&Ouml;"},  {"\xDC", "&Uuml;"}, {"\xDF", "&szlig;"},    {" < ", " &lt; "},
    {" > ", " &gt; "},   {" & ", " &amp; "}, {" <> ", " &lt;&gt; "}, {" <= ", " &lt;= "},
    {" >= ", " &gt;= "}, {"<.", "&lt;."},    {".>", ".&gt;"},        {"[<", "[&lt;"},
    {">]", "&gt;]"},     {"<<", "&lt;&lt;"}, {">>", "&gt;&gt;"},
};

std::vector<Replace_Step> Entity_Steps() {
  std::vector<Replace_Step> steps;
  for (const TReplaceRec& row : Entity_Table)
    steps.push_back(Replace_Step{std::string(row.search), std::string(row.replacement), false});
  return steps;
}

namespace {

constexpr size_t kLetter_Rows = 7;

[[noreturn]] void Throw_Too_Large() {
  throw Tq_Failure("page too large", "Apply_Entity_Table", "The page would grow past 1 GiB.");
}

}  // namespace

bool Utf8_Letter_Entities(std::string_view text, size_t max_bytes, std::string& out) {
  // The letters' Windows-1252 bytes are their code points; below U+0100 a code point c from
  // C0 on is C3, c - 40 in UTF-8.
  std::string_view entity[256];
  for (size_t k = 0; k < kLetter_Rows; ++k)
    entity[static_cast<unsigned char>(Entity_Table[k].search[0])] = Entity_Table[k].replacement;
  bool changed = false;
  size_t copied = 0;  // text before this is in out
  size_t at = 0;
  const auto put = [&](size_t stop, std::string_view replacement, size_t skip) {
    if (!changed) out.clear();
    changed = true;
    out.append(text, copied, stop - copied);
    out.append(replacement);
    if (out.size() > max_bytes) Throw_Too_Large();
    copied = stop + skip;
  };
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const size_t length = Utf8_Sequence_Length(text, at);
    if (length == 2 && lead == 0xC3) {
      const auto letter = static_cast<unsigned char>(text[at + 1] + 0x40);
      if (!entity[letter].empty()) put(at, entity[letter], 2);
    } else if (length == 0 && !entity[lead].empty()) {
      put(at, entity[lead], 1);
    }
    at += length == 0 ? 1 : length;
  }
  if (!changed) return false;
  out.append(text, copied);
  if (out.size() > max_bytes) Throw_Too_Large();
  return true;
}

void Apply_Entity_Table(Line_List& source, const Entity_Options& options) {
  static const Replace_Step_List steps{Entity_Steps()};
  static const Replace_Step_List sign_steps{[] {
    std::vector<Replace_Step> rows = Entity_Steps();
    rows.erase(rows.begin(), rows.begin() + kLetter_Rows);
    return rows;
  }()};
  // Lines holding breaks of their own are split by the first row, as every row rebuilds the
  // list; split first, the rows run over the page in one go.
  source.Normalise_Lines();
  // Every row's replacement is longer than its search, so the engine may share a long page out
  // in pieces.
  const Replace_Sharing sharing{options.platform, std::max<size_t>(options.chunk_bytes, 1)};
  try {
    if (options.utf8) {
      // The letters' bytes are not ASCII, so the lines stay as they are.
      std::string text;
      if (Utf8_Letter_Entities(source.Get_Joined_Text(), options.max_bytes, text))
        source.Take_Joined_Text(std::move(text));
      Apply_Steps(source, sign_steps, options.max_bytes, sharing);
    } else {
      Apply_Steps(source, steps, options.max_bytes, sharing);
    }
  } catch (const Tq_Failure& failure) {
    if (failure.Kind() != "page too large") throw;
    Throw_Too_Large();
  }
}

void Collapse_Blank_Lines(Line_List& source) {
  // Replacing CR LF CR LF by CR LF until none is left removes every empty line after
  // the first line; a leading run of them ends as one empty first line. The first
  // replacement splits lines holding breaks of their own; splitting them first ends
  // with the same lines.
  const std::string& joined = source.Get_Joined_Text();
  // Where every CR comes before an LF, CR LF CR LF is an LF with a CR after it.
  const bool split = source.Split_Pending();
  Pattern_Finder empty_line;
  empty_line.Reset(split ? "\r\n\r\n" : "\n\r", false);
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
