#include "passes/User_Defs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "passes/Directives.h"
#include "passes/Get_Directive_Arg.h"
#include "passes/Strip_Comment_Lines.h"
#include "text/Case_Fold.h"
#include "text/Text_Ops.h"
#include "text/Utf8.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

bool Load_Lines(Platform& platform, const std::string& name, Line_List& list,
                bool* byte_order_mark) {
  std::string bytes;
  if (!platform.Read_Existing_File(name, bytes)) return false;
  if (byte_order_mark != nullptr) *byte_order_mark = Drop_Byte_Order_Mark(bytes);
  list.Set_From_Text(std::move(bytes));
  list.Normalise_Lines();
  return true;
}

namespace {

// A definition file's kept lines that are no NAME=VALUE (blank lines excepted), for --strict.
void Check_Definitions(Run_Context& run, const Line_List& lines, const std::vector<uint32_t>& kept,
                       uint32_t file) {
  size_t k = 0;
  For_Each_Line(lines.Get_Joined_Text(), [&](std::string_view line) {
    const uint32_t number = k < kept.size() ? kept[k] : 0;
    ++k;
    const size_t eq = line.find('=');
    if (Is_Blank(line) || (eq != std::string_view::npos && eq != 0)) return;
    run.Warn_Strict(Line_Origin{file, number}, "not a definition: '" + std::string(line) + "'");
  });
}

}  // namespace

void Include_User_Defs(Run_Context& run, Line_List& source, Line_List& include_lines,
                       Line_List& user_defs) {
  static constexpr std::string_view kDirective = Directive_Name(Directive_Kind::kInclude_Defs);
  if (Find_Lower_Ascii(source.Get_Joined_Text(), kDirective, 0) == std::string::npos) return;
  // The directive lines that load a file go; the lines between move forward in place.
  std::string text = source.Release_Joined_Text();
  char* base = text.data();
  size_t write = 0, done = 0;  // the lines from done on wait to be moved to write
  // With origins: the index of the line at counted (the moves only reach bytes before it).
  Line_Origins* origins = run.origins;
  std::vector<uint32_t> removed, stripped;
  size_t counted = 0, line_index = 0;
  for (size_t hit = Find_Lower_Ascii(text, kDirective, 0); hit != std::string::npos;
       hit = Find_Lower_Ascii(text, kDirective, done)) {
    const auto [start, next] = Line_Around(text, hit);
    if (origins != nullptr) {
      line_index += Count_Line_Feeds(std::string_view(base + counted, start - counted));
      counted = next;
    }
    const std::string arg = Get_Directive_Arg(Line_Span{start, next}.In(text));
    bool bom = false;
    if (Load_Lines(run.platform, arg, include_lines, run.drop_byte_order_marks ? &bom : nullptr)) {
      if (bom) run.met_byte_order_mark = true;
      const size_t read_lines = run.strict ? Count_Lines(include_lines) : 0;
      stripped.clear();
      Strip_Comment_Lines(include_lines, run.strict ? &stripped : nullptr);
      if (run.strict) {
        const uint32_t file = origins->Add_File(arg, origins->At(line_index));
        Check_Definitions(run, include_lines, Kept_Line_Numbers(read_lines, stripped), file);
      }
      user_defs.Append_Lines(include_lines);
      if (origins != nullptr) removed.push_back(static_cast<uint32_t>(line_index));
      if (write != done) std::memmove(base + write, base + done, start - done);
      write += start - done;
      done = next;
    } else {
      run.Warn_At_Line(line_index,
                       ">>> (%include_usr%) Warning: include file <" + arg + "> not found!",
                       "%include_usr%: file '" + arg + "' not found" + run.looked_in);
      // The line stays: it moves with the lines after it.
      if (write != done) std::memmove(base + write, base + done, next - done);
      write += next - done;
      done = next;
    }
    ++line_index;
  }
  if (write != done) std::memmove(base + write, base + done, text.size() - done);
  text.resize(write + text.size() - done);
  source.Take_Joined_Text(std::move(text));
  if (origins != nullptr) origins->Remove_Lines(removed);
}

void Add_User_Def_Steps(const Line_List& user_defs, Replace_Step_List& steps, Platform* platform) {
  // The first definition of a name, ignoring case, gives the value of every entry of that
  // name. The first step of each name is found through a table keyed by the folded name
  // (open addressing, sized from the line count so that it stays at most two thirds full):
  // each slot holds a step number and 32 bits of the name's hash, so that a probe that meets
  // another name seldom has to look at that name's bytes. With a platform, names are
  // compared by its locale rules and hashed by its key of the name.
  const std::string& text = user_defs.Get_Joined_Text();
  size_t lines = 0;
  for (const char* p = text.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))); ++p)
    ++lines;
  steps.Reserve(lines, text.size() - 2 * lines);  // no line's CR LF is kept
  constexpr uint64_t kEmpty = ~uint64_t{0};
  std::vector<uint64_t> table(std::bit_ceil(std::max<size_t>(64, lines + lines / 2 + 1)), kEmpty);
  const size_t mask = table.size() - 1;
  auto mix = [](uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
  };
  // A page of UTF-8 letters compares names by them, not by the platform's locale.
  const Charset& charset = steps.Page_Charset();
  const bool utf8_letters = charset.letters == Letter_Bytes::kUtf8;
  if (utf8_letters) platform = nullptr;
  std::string key;
  auto hash = [&](std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ULL;
    if (platform != nullptr) {
      platform->Name_Key(name, key);
      for (char c : key) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
      return mix(h);
    }
    if (utf8_letters) {
      const auto* t = reinterpret_cast<const uint8_t*>(name.data());
      for (size_t k = 0; k < name.size(); ++k)
        h = (h ^ Upper_Utf8_At(t, name.size(), k)) * 0x100000001b3ULL;
      return mix(h);
    }
    const uint8_t* upper = charset.case_table->upper.data();
    for (char c : name) h = (h ^ upper[static_cast<uint8_t>(c)]) * 0x100000001b3ULL;
    return mix(h);
  };
  auto equal = [&](std::string_view a, std::string_view b) {
    return platform != nullptr ? platform->Names_Equal(a, b) : Equal_Ignoring_Case(a, b, charset);
  };
  For_Each_Line(text, [&](std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    const std::string_view name = line.substr(0, eq);
    const uint64_t h = hash(name), tag = h >> 32 << 32;
    size_t i = static_cast<size_t>(h) & mask;
    for (; table[i] != kEmpty; i = (i + 1) & mask) {
      const auto k = static_cast<uint32_t>(table[i]);
      if ((table[i] & ~uint64_t{0xFFFFFFFF}) != tag || !equal(steps[k].search, name)) continue;
      if (steps[k].search.size() == name.size()) {
        steps.Add_With_Replacement_Of(name, k, true);
      } else {
        // Names of other lengths can be equal by the locale's rules: the value is what
        // follows the first definition's line after as many bytes as this name and its "=".
        const std::string first =
            std::string(steps[k].search) + '=' + std::string(steps[k].replacement);
        steps.Add(name, first.size() > eq + 1 ? std::string_view(first).substr(eq + 1) : "", true);
      }
      return;
    }
    table[i] = tag | steps.Size();
    steps.Add(name, line.substr(eq + 1), true);
  });
}

void Apply_User_Defs(const Line_List& user_defs, Line_List& source, Platform* platform,
                     const Charset& charset) {
  Replace_Step_List steps(charset);
  Add_User_Def_Steps(user_defs, steps, platform);
  Apply_Steps(source, steps, kMax_Page_Bytes, {});
}

}  // namespace tq
