#include "passes/File_Functions.h"

#include <cstring>

#include "dates/Date_Time.h"
#include "files/File_Info.h"
#include "format/Encoders.h"
#include "passes/Get_Directive_Arg.h"
#include "text/Case_Fold.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

constexpr size_t kExtra_Replacements = 10000;

std::string Two_Digits(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + (v / 10) % 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

size_t Count_Lower_Ascii(std::string_view text, std::string_view needle) {
  size_t count = 0;
  for (size_t p = Find_Lower_Ascii(text, needle, 0); p != std::string_view::npos;
       p = Find_Lower_Ascii(text, needle, p + needle.size()))
    ++count;
  return count;
}

std::string Version_Routine(const Function_Call& call, const char* key) {
  return Version_String_Of_Existing(call.platform, call.argument, key, call.charset);
}

}  // namespace

const std::array<File_Function, static_cast<size_t>(Function_Kind::kCount)> kFile_Functions = {{
    {"%get_file_version(", Function_Kind::kVersion, Function_Needs::kExisting_File,
     [](const Function_Call& call) { return Version_Routine(call, "X_Version_Info"); }},
    {"%get_file_release(", Function_Kind::kRelease, Function_Needs::kExisting_File,
     [](const Function_Call& call) { return Version_Routine(call, "X_Release_Info"); }},
    {"%get_file_datetime(", Function_Kind::kVersion_Date_Time, Function_Needs::kExisting_File,
     [](const Function_Call& call) { return Version_Routine(call, "X_DateTime_Info"); }},
    {"%get_file_filesize(", Function_Kind::kFile_Size, Function_Needs::kExisting_File,
     [](const Function_Call& call) {
       return Format_Grouped(0, static_cast<double>(File_Size(*call.search)),
                             call.platform.Locale());
     }},
    {"%get_file_filedate(", Function_Kind::kFile_Date, Function_Needs::kExisting_File,
     [](const Function_Call& call) {
       return call.platform.Format_Short_Date(Decode_Date_Time(File_Date_Part(*call.search)));
     }},
    {"%get_file_filetime(", Function_Kind::kFile_Time, Function_Needs::kExisting_File,
     [](const Function_Call& call) {
       const Local_Time t = Decode_Date_Time(File_Time_Part(*call.search));
       return Two_Digits(t.hour) + call.platform.Locale().time_separator + Two_Digits(t.minute);
     }},
    {"%make_url_canonical(", Function_Kind::kUrl_Canonical, Function_Needs::kArgument,
     [](const Function_Call& call) { return Url_Escape(call.argument); }},
}};

bool Function_Name_At(std::string_view text, size_t at) {
  for (const File_Function& f : kFile_Functions) {
    const std::string_view name = f.name;
    if (text.size() - at < name.size()) continue;
    size_t k = 0;
    while (k < name.size() &&
           kLower_Ascii[static_cast<uint8_t>(text[at + k])] == static_cast<uint8_t>(name[k]))
      ++k;
    if (k == name.size()) return true;
  }
  return false;
}

std::string Eval_File_Function(Platform& platform, const std::string& argument,
                               const File_Function& function, const Charset& charset) {
  if (function.needs == Function_Needs::kArgument)
    return function.routine({platform, argument, nullptr, charset});
  // One search answers both the existence test and, for the facts of the entry, whether
  // it is the only one: the folder of a wildcard name is listed once per call.
  const File_Search search = Search_File(platform, argument);
  if (!search.Exists()) return std::string();
  return function.routine({platform, argument, &search, charset});
}

std::string Expand_In_Line(Platform& platform, std::string line, const File_Function& function,
                           const Charset& charset) {
  const std::string_view name = function.name;
  const size_t n = name.size();
  if (Find_Lower_Ascii(line, name, 0) == std::string::npos) return line;
  size_t budget = Count_Lower_Ascii(line, name) + kExtra_Replacements;
  // The text still to be looked at is held reversed, its front at the back of the
  // string: a result goes in front of it and a call comes off it without moving the
  // rest of a long line, so the work stays linear in the line and its results.
  std::string out;
  out.reserve(line.size());
  std::string rest(line.rbegin(), line.rend());
  std::string().swap(line);  // a long line is held once, reversed
  auto at = [&](size_t i) { return rest[rest.size() - 1 - i]; };
  auto name_at = [&](size_t i) {
    for (size_t k = 0; k < n; ++k)
      if (kLower_Ascii[static_cast<uint8_t>(at(i + k))] != static_cast<uint8_t>(name[k]))
        return false;
    return true;
  };
  auto front = [&](size_t from, size_t count) {
    std::string s;
    for (size_t i = from; i < from + count; ++i) s += at(i);
    return s;
  };
  while (budget > 0) {
    size_t p = 0;
    while (p + n <= rest.size() && !name_at(p)) ++p;
    if (p + n > rest.size()) break;
    // Nothing before p - (n - 1) can start a name any more, whatever comes in at p.
    const size_t settled = p >= n - 1 ? p - (n - 1) : 0;
    out += front(0, settled);
    rest.resize(rest.size() - settled);
    p -= settled;
    size_t q = p + n;
    while (q + 1 < rest.size() && !(at(q) == ')' && at(q + 1) == '%')) ++q;
    if (q + 1 >= rest.size() || q == p + n) break;  // not a complete call
    --budget;
    std::string result = Eval_File_Function(
        platform, std::string(Strip_Quote_Pair(front(p + n, q - p - n))), function, charset);
    std::string kept = front(0, p);
    rest.resize(rest.size() - (q + 2));
    rest.append(result.rbegin(), result.rend());
    rest.append(kept.rbegin(), kept.rend());
  }
  out.append(rest.rbegin(), rest.rend());
  return out;
}

void Expand_File_Functions(Platform& platform, Line_List& source, const Charset& charset) {
  // Each line's result depends on that line alone, so the passes of every function run line
  // by line in one sweep. Every function name begins with "%".
  const std::string& text = source.Get_Joined_Text();
  size_t hit = text.find('%');
  if (hit == std::string::npos) return;
  std::string joined;  // made when the first line with a function is met
  bool breaks = false;
  std::vector<std::pair<size_t, size_t>> changed;  // where rewritten lines stand in joined
  size_t done = 0;
  while (hit != std::string::npos) {
    if (!Function_Name_At(text, hit)) {
      hit = text.find('%', hit + 1);
      continue;
    }
    const auto [start, next] = Line_Around(text, hit);
    const std::string_view view = Line_Span{start, next}.In(text);
    std::string line(view);
    for (const File_Function& f : kFile_Functions)
      line = Expand_In_Line(platform, std::move(line), f, charset);
    if (changed.empty()) joined.reserve(text.size() - view.size() + line.size());
    joined.append(text, done, start - done);
    breaks = breaks || line.find_first_of(std::string_view("\r\n", 2)) != std::string::npos;
    changed.emplace_back(joined.size(), joined.size() + line.size() + 2);
    joined += line;
    joined += "\r\n";
    done = next;
    hit = text.find('%', next);
  }
  if (changed.empty()) return;
  joined.append(text, done, std::string::npos);
  if (!breaks) {
    source.Take_Joined_Text(std::move(joined));
    return;
  }
  // A result holding a line break stays inside its line until the next rebuild of
  // the list, so the line boundaries are recorded rather than found again.
  std::vector<size_t> starts;
  size_t pos = 0;
  auto add_plain_lines = [&](size_t from, size_t to) {
    while (from < to) {
      starts.push_back(from);
      from = joined.find('\n', from) + 1;
    }
  };
  for (const auto& [line_start, line_end] : changed) {
    add_plain_lines(pos, line_start);
    starts.push_back(line_start);
    pos = line_end;
  }
  add_plain_lines(pos, joined.size());
  source.Take_Unsplit_Lines(std::move(joined), std::move(starts));
}

}  // namespace tq
