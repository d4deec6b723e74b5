/*
 * Looks for likely mistakes in a page, its definitions and its parameters, and reports them as
 * strict warnings, mostly with the file and line the text came from. The page is only read, never
 * changed. The checks follow the reading rules of the passes they speak for, so that a warning
 * fits what the pass does with the line. Page lines are counted by index and turned into places
 * through run.origins, so a check needs origins that match the page it is given. Checks that go
 * name by name hold their warnings and tag each with its page offset.
 */
#include "passes/Strict_Checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>

#include "files/File_Info.h"
#include "passes/Directives.h"
#include "passes/File_Functions.h"
#include "passes/Get_Directive_Arg.h"
#include "pipeline/Command_Options.h"
#include "platform/Name_Parts.h"
#include "text/Case_Fold.h"
#include "text/File_Exists.h"
#include "text/Line_Scan.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// A name of the tables without its "%" and its closing "%" or "(", as a check compares it.
constexpr std::string_view Bare(std::string_view name) {
  // The name must not be empty. "%insert_file%" becomes "insert_file"; a name ending in neither
  // "%" nor "(" loses only its first byte.
  name.remove_prefix(1);
  if (name.ends_with('%') || name.ends_with('(')) name.remove_suffix(1);
  return name;
}

// The directives' names, from their table.
constexpr auto kDirective_Names = [] {
  std::array<std::string_view, kDirectives.size()> names{};
  for (size_t k = 0; k < kDirectives.size(); ++k) names[k] = Bare(kDirectives[k].name);
  return names;
}();

// The inline functions' names, from their table.
const std::array<std::string_view, kFile_Functions.size()>& Function_Names() {
  // Built on the first call and kept, so later calls only hand out the reference.
  static const auto names = [] {
    std::array<std::string_view, kFile_Functions.size()> bare{};
    for (size_t k = 0; k < kFile_Functions.size(); ++k) bare[k] = Bare(kFile_Functions[k].name);
    return bare;
  }();
  return names;
}

bool Is_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
// A byte a word is made of: a letter, a digit, or a byte from 0x80 (a letter of a charset).
bool Is_Word_Byte(char c) {
  // The cast is needed because char may be signed, and bytes from 0x80 would then compare as
  // negative.
  return Is_Letter(c) || Is_Digit(c) || static_cast<unsigned char>(c) >= 0x80;
}

bool Listed(std::span<const std::string_view> names, std::string_view name) {
  // Only the name looked for is lowered, so the entries of names have to be in lower case already.
  const std::string lower = Lower_Ascii(name);
  return std::find(names.begin(), names.end(), lower) != names.end();
}

// True for the lines Write_Page leaves out: blank ones and the indentation directives.
bool Line_Not_Written(std::string_view line) {
  if (Is_Blank(line)) return true;
  for (const Directive_Row& row : kDirectives)
    if (row.pass == Directive_Pass::kIndentation &&
        Find_Lower_Ascii(line, row.name, 0) != std::string_view::npos)
      return true;
  return false;
}

// The number of single-byte edits (insert, delete, change) between a and b, counted up to
// limit + 1.
size_t Edit_Distance(std::string_view a, std::string_view b, size_t limit) {
  // The distance is at least the difference in length, so sizes 3 and 6 with a limit of 2 need no
  // table.
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  // One row of the edit table is enough: after round i, row[j] is the distance between the first i
  // bytes of a and the first j bytes of b. It starts as the distance from an empty a, which is j
  // inserts.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is saved before it is overwritten, since the next column needs it as its
      // diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The name of a file in the messages: from the folder tq started in.
std::string Shown(Run_Context& run, Line_Origin where) { return run.Shown_Name(where.file); }

}  // namespace

size_t Line_Index_At(std::string_view text, size_t offset) {
  return Count_Line_Feeds(text.substr(0, offset));
}

// Built by appending: GCC 12 warns (-Wrestrict, wrongly) about "'" + std::string(...).
std::string Quote(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

size_t Name_Length(std::string_view text) {
  // A name starts with a letter, so "%5" or "%_x" opens none and the callers see a length of 0.
  if (text.empty() || !Is_Letter(text[0])) return 0;
  size_t n = 1;
  while (n < text.size() && (Is_Letter(text[n]) || Is_Digit(text[n]) || text[n] == '_')) ++n;
  return n;
}

bool Looks_Like_Tq_Name(std::string_view name) {
  const std::string lower = Lower_Ascii(name);
  auto near = [&](std::string_view tq_name) {
    // Sharing the first word is enough, whatever follows: "insert_" marks a name as meant for tq
    // however far the rest is from a real one.
    const size_t word = tq_name.find('_');
    if (word != std::string_view::npos && lower.starts_with(tq_name.substr(0, word + 1)))
      return true;
    // Short names allow one edit, since two would make many ordinary words look alike.
    // "insret_file" is caught here: it lacks the right first word, but swapping two letters costs
    // two edits, within the limit for the 11 bytes of "insert_file".
    const size_t limit = tq_name.size() >= 8 ? 2 : 1;
    return Edit_Distance(lower, tq_name, limit) <= limit;
  };
  return std::any_of(kDirective_Names.begin(), kDirective_Names.end(), near) ||
         std::any_of(Function_Names().begin(), Function_Names().end(), near);
}

void Check_Directive_Start(Run_Context& run, std::string_view line, Directive_Kind kind,
                           Line_Origin where) {
  const std::string_view name = Directive_Name(kind);
  const size_t at = Find_Lower_Ascii(line, name, 0);
  if (at == std::string_view::npos) return;
  // Blanks before the directive are mere indentation and lose nothing, so only other text brings a
  // warning.
  const std::string_view before = Trim_Text(line.substr(0, at));
  if (before.empty()) return;
  run.Warn_Strict(where,
                  Quote(name) + " takes its whole line: " + Quote(before) + " before it is lost");
}

void Check_Directives_And_Calls(Run_Context& run, const Line_List& source,
                                const Line_List& user_defs) {
  const std::string& text = source.Get_Joined_Text();
  if (text.find('%') == std::string::npos) return;
  // A definition may be named like a directive ("%year%=2027"): its name is no typo.
  std::unordered_set<std::string> defined;
  For_Each_Line(user_defs.Get_Joined_Text(), [&](std::string_view line) {
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq > 0) defined.insert(Lower_Ascii(line.substr(0, eq)));
  });
  size_t index = 0;
  For_Each_Line(text, [&](std::string_view line) {
    // Counted before any early return, so that skipped lines still move the index on.
    const size_t at = index++;
    if (line.find('%') == std::string_view::npos) return;
    const std::string_view trimmed = Trim_Text(line);
    if (!trimmed.empty() && trimmed[0] == '%') {
      const size_t n = Name_Length(trimmed.substr(1));
      // In "%insret_file% a.txt" the name has n = 11 bytes, trimmed[12] is the closing "%", and
      // the directive is the first 13 bytes. Without the closing "%" the line is not taken for a
      // directive.
      if (n > 0 && n + 1 < trimmed.size() && trimmed[n + 1] == '%') {
        const std::string_view directive = trimmed.substr(0, n + 2);
        const std::string_view name = directive.substr(1, n);
        // All three tests are needed: a known name is right, a name unlike tq's is the page's own
        // text, and a defined one is about to be replaced by its value.
        if (!Listed(kDirective_Names, name) && Looks_Like_Tq_Name(name) &&
            defined.count(Lower_Ascii(directive)) == 0)
          run.Warn_Strict(run.origins->At(at),
                          "unknown directive '" + std::string(directive) + "'");
      }
    }
    // The passes after this one act on their directives wherever they stand on the line.
    for (Directive_Pass pass : {Directive_Pass::kReference_Tags, Directive_Pass::kIndentation})
      if (const std::optional<Directive_Kind> kind = Find_Directive(line, pass))
        Check_Directive_Start(run, line, *kind, run.origins->At(at));
    // Every "%" is tried as the start of a call, a closing one too; it counts only when a name and
    // "(" follow directly.
    for (size_t p = line.find('%'); p != std::string_view::npos; p = line.find('%', p + 1)) {
      const size_t n = Name_Length(line.substr(p + 1));
      if (n == 0 || p + 1 + n >= line.size() || line[p + 1 + n] != '(') continue;
      const std::string call(line.substr(p, n + 2));
      const std::string_view name = line.substr(p + 1, n);
      if (!Listed(Function_Names(), name)) {
        if (Looks_Like_Tq_Name(name))
          run.Warn_Strict(run.origins->At(at), "unknown function '" + call + "'");
      } else if (line.find(")%", p + n + 2) == std::string_view::npos) {
        run.Warn_Strict(run.origins->At(at), "'" + call + "' has no closing ')%'");
      }
    }
  });
}

bool Is_Rem_Word(std::string_view line) {
  const std::string_view trimmed = Trim_Text(line);
  // "remove this" is such a word, while "rem" alone and "rem note" are ordinary comments. The test
  // takes lower case only.
  return trimmed.size() > 3 && trimmed.starts_with("rem") &&
         (Is_Letter(trimmed[3]) || Is_Digit(trimmed[3]));
}

void Warn_Rem_Word(Run_Context& run, Line_Origin where, std::string_view line) {
  run.Warn_Strict(where,
                  "line dropped as a comment (it starts with 'rem'): " + Quote(Trim_Text(line)));
}

std::string Beside_Hint(Run_Context& run, Line_Origin where, const std::string& name) {
  // No hint for a directive in the source itself, whose folder is the page's folder, nor for a
  // name with a root or a colon, which no folder can be put before.
  if (run.origins == nullptr || where.file == 0 || name.empty() || name[0] == '/' ||
      name[0] == '\\' || name.find(':') != std::string::npos)
    return "";
  const std::string part(run.origins->Name(where.file));
  const std::string folder = Dir_Part(part);
  if (folder.empty()) return "";
  // Joined without a separator, so the folder has to bring its own at the end.
  const std::string beside = folder + name;
  Platform& platform = run.unnoted != nullptr ? *run.unnoted : run.platform;
  if (!File_Exists(platform, beside)) return "";
  return " (" + run.Name_From_Start(beside) + " stands beside " + Shown(run, where) +
         ": names are taken from the page's folder)";
}

void Definition_Places::Add(Run_Context& run, std::string_view line, Line_Origin where) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return;
  const std::string_view value = line.substr(eq + 1);
  // The key is the name in upper case, so names that differ only in case are one definition. An
  // entry already there is left alone, and later values are compared with the first: after A=1, a
  // line a=2 warns and another A=1 does not.
  const auto [it, fresh] =
      first_.try_emplace(Upper_Text(line.substr(0, eq), *run.charset), First{where, ""});
  if (fresh) {
    it->second.value = value;
    return;
  }
  // The same value again changes nothing.
  if (it->second.value == value) return;
  run.Warn_Strict(where, Quote(line.substr(0, eq)) + " defined again: its first definition (" +
                             Shown(run, it->second.where) + ":" +
                             std::to_string(it->second.where.line) + ") wins");
}

namespace {

// True when a match of a name at text[at] lies inside a match of one of the names replaced
// before it that hold it (the built-ins, the parameters, the definitions before it): the page
// it would be found in no longer holds it there.
bool Taken_Before(std::string_view text, size_t at, size_t size,
                  std::span<const std::string_view> earlier, const Charset& charset) {
  for (std::string_view name : earlier) {
    const size_t m = name.size();
    // The earliest start from which a name of m bytes still reaches text[at]. For at = 10 and m =
    // 5 that is 6, covering bytes 6 to 10; nearer the text's start it is held at 0 so that the
    // subtraction can't wrap.
    const size_t from = at + 1 >= m ? at + 1 - m : 0;
    for (size_t s = from; s < at + size && s + m <= text.size(); ++s)
      if (Equal_Ignoring_Case(text.substr(s, m), name, charset)) return true;
  }
  // "$this_param_N$", N digits, overlapping the match.
  constexpr std::string_view kParam = "$this_param_";
  // A parameter's number has no fixed length, so the placeholder can't be compared as a whole: its
  // starts are tried from 32 bytes before the match on, and the digits are then walked.
  for (size_t d = at > 32 ? at - 32 : 0; d < at + size && d < text.size(); ++d) {
    if (text[d] != '$' || Find_Lower_Ascii(text.substr(d, kParam.size()), kParam, 0) != 0) continue;
    size_t e = d + kParam.size();
    while (e < text.size() && Is_Digit(text[e])) ++e;
    // At least one digit and the closing "$" are required, and that "$" must stand at or after the
    // match's start, or the placeholder ends before it. In "$this_param_1$" at 0 the "$" is at 13,
    // so a match of "param" at 6 is taken.
    if (e > d + kParam.size() && e < text.size() && text[e] == '$' && e >= at) return true;
  }
  return false;
}

}  // namespace

// Warns when a definition's name, having a word byte at an end, would be replaced in the middle of
// a longer word. It goes through the names in step order and sets aside matches that an earlier
// replacement takes first.
void Check_Definition_Words(Run_Context& run, const Line_List& source, const Line_List& user_defs,
                            std::span<const Replace_Step> builtins) {
  // The names in the order their steps run, each once (a name again acts only inside values).
  std::vector<std::string_view> names;
  std::vector<std::string> upper;  // names[k] in upper case
  std::unordered_set<std::string> seen;
  const Charset& charset = *run.charset;
  bool any = false;
  For_Each_Line(user_defs.Get_Joined_Text(), [&](std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    const std::string_view name = line.substr(0, eq);
    std::string folded = Upper_Text(name, charset);
    // Names are compared in upper case, so a second definition of a name adds no second search.
    if (!seen.insert(folded).second) return;
    names.push_back(name);
    upper.push_back(std::move(folded));
    any = any || Is_Word_Byte(name.front()) || Is_Word_Byte(name.back());
  });
  // When every name has a delimiter at both ends, no match can be part of a word, and the page
  // need not be searched.
  if (!any) return;
  std::vector<std::string> earlier;  // in upper case
  for (const Replace_Step& step : builtins) earlier.push_back(Upper_Text(step.search, charset));
  const std::string& text = source.Get_Joined_Text();
  Pattern_Finder finder;
  // The names are looked for one after another: their warnings are written down the page.
  run.With_Held_Warnings([&] {
    for (size_t k = 0; k < names.size(); ++k) {
      const std::string_view name = names[k];
      const bool starts = Is_Word_Byte(name.front()), ends = Is_Word_Byte(name.back());
      if (starts || ends) {
        // Only an earlier name that contains this one can swallow a whole match, so the others are
        // left out. The views point into earlier, which grows at the end of each round, so this
        // list must not outlive the round.
        std::vector<std::string_view> holding;
        for (const std::string& before : earlier)
          if (before.find(upper[k]) != std::string::npos) holding.push_back(before);
        finder.Reset(name, true, charset);
        // Goes on behind each match, so matches don't overlap. The name is never empty here, as
        // "=" at the start of a line was skipped, so the search always moves on.
        for (size_t at = finder.Find(text.data(), text.size(), 0); at != Pattern_Finder::kNone;
             at = finder.Find(text.data(), text.size(), at + name.size())) {
          // An end counts only if the name itself has a word byte there. "cat" in "concatenate" is
          // inside, with "n" before it and "e" after; "$cat" after a letter is not, unless a word
          // byte follows.
          const bool inside =
              (starts && at > 0 && Is_Word_Byte(text[at - 1])) ||
              (ends && at + name.size() < text.size() && Is_Word_Byte(text[at + name.size()]));
          if (!inside || Taken_Before(text, at, name.size(), holding, charset)) continue;
          // Widened to the whole word for the message: "cat" found at 3 in "concatenate" grows to
          // 0 and 11.
          size_t from = at, to = at + name.size();
          while (from > 0 && Is_Word_Byte(text[from - 1])) --from;
          while (to < text.size() && Is_Word_Byte(text[to])) ++to;
          run.Held_At(at);
          run.Warn_Strict(run.origins->At(Line_Index_At(text, at)),
                          Quote(name) + " is replaced inside " +
                              Quote(std::string_view(text).substr(from, to - from)) +
                              ": its name has no delimiter");
          // One warning a name is enough, however often it occurs.
          break;
        }
      }
      // Added after its own turn and also when it was not searched for, since it is replaced
      // before the names that follow. upper[k] is not read again, so it can be moved.
      earlier.push_back(std::move(upper[k]));
    }
  });
}

void Check_Function_Files(Run_Context& run, const Line_List& source,
                          std::span<const Replace_Step> builtins) {
  const std::string& text = source.Get_Joined_Text();
  // Only the lines where a function's name starts somewhere, as the pass finds them.
  size_t counted = 0, index = 0;  // the line at counted
  // A line's functions are looked at one name after another: their warnings are written
  // along the line.
  run.With_Held_Warnings([&] {
    for (size_t hit = text.find('%'); hit != std::string::npos; hit = text.find('%', hit + 1)) {
      if (!Function_Name_At(text, hit)) continue;
      const Line_Span span = Line_Around(text, hit);
      // Only the line feeds since the last counted line are added, so the page is counted once and
      // not again for each hit.
      index += Count_Line_Feeds(std::string_view(text).substr(counted, span.start - counted));
      counted = span.start;
      const std::string_view line = span.In(text);
      for (const File_Function& function : kFile_Functions) {
        // Only functions that need an existing file are checked; for the others a missing file is
        // no mistake.
        if (function.needs != Function_Needs::kExisting_File) continue;
        const size_t n = function.name.size();
        // As the pass reads them: from the first incomplete call on the line stays as it is.
        for (size_t p = Find_Lower_Ascii(line, function.name, 0); p != std::string_view::npos;) {
          const size_t q = line.find(")%", p + n);
          // A missing ")%" or an empty argument ends the search for this function on this line,
          // and the next function is still looked at.
          if (q == std::string_view::npos || q == p + n) break;
          std::string argument(Strip_Quote_Pair(line.substr(p + n, q - p - n)));
          // Built-in names in the argument are filled in first, so that the file is sought by its
          // final name. The "$" test spares the replacements for plain names.
          if (argument.find('$') != std::string::npos)
            for (const Replace_Step& step : builtins)
              argument = Replace_All_NoCase(argument, step.search, step.replacement, *run.charset);
          if (!Search_File(run.platform, argument).Exists()) {
            const Line_Origin where = run.origins->At(index);
            // Wildcards count only in the file name part, not in its folder, and change just the
            // wording of the message.
            const bool wildcard = File_Name_Part(argument).find_first_of("*?") != std::string::npos;
            std::string message = Quote(function.name) + ": ";
            message += wildcard ? "no file matches " + Quote(argument)
                                : "file " + Quote(argument) + " not found";
            // The call's offset in the page places the warning: a call of a later function in the
            // table may stand further left on the line.
            run.Held_At(span.start + p);
            run.Warn_Strict(where, message + Beside_Hint(run, where, argument));
          }
          p = Find_Lower_Ascii(line, function.name, q + 2);
        }
      }
      // The loop adds 1, so the search resumes at the next line's start. Without this a line with
      // two calls would be checked twice.
      hit = span.next - 1;  // the next line
    }
  });
}

void Check_Parameters(Run_Context& run, std::span<const std::string> params) {
  // Starts at 1, as entry 0 is the source name.
  for (size_t k = 1; k < params.size(); ++k) {
    const std::string& param = params[k];
    bool option = false;
    for (const Option_Row& row : Option_Table()) {
      // A long option is compared up to its "=", so "--message-format=gnu" is tested as
      // "--message-format". A short one is known by its second byte alone, whatever follows, and a
      // row whose short_name is 0 has no short form.
      if (param.starts_with("--"))
        option = option || param.substr(0, param.find('=')) == row.long_name;
      else if (param.size() >= 2 && param[0] == '-')
        option = option || (row.short_name != 0 && param[1] == row.short_name);
    }
    if (option)
      run.Warn_Strict_Run("parameter " + std::to_string(k) + " " + Quote(param) +
                          " is one of tq's options: options go before the source name");
  }
}

bool Holds_Definition(const Line_List& lines) {
  bool found = false;
  For_Each_Line(lines.Get_Joined_Text(), [&](std::string_view line) {
    // The first "=" decides: "=a=b" has it at 0, so the line holds no definition.
    const size_t eq = line.find('=');
    found = found || (eq != std::string_view::npos && eq > 0);
  });
  return found;
}

// Reports names between two "$" that are still in lines to be written, when no replacement has
// filled them.
void Check_Names_Left(Run_Context& run, const Line_List& source, bool page_has_definitions) {
  // The built-ins' names start so.
  static constexpr std::string_view kBuiltin_Start = "this_";
  const std::string& text = source.Get_Joined_Text();
  if (text.find('$') == std::string::npos) return;
  size_t index = 0;
  For_Each_Line(text, [&](std::string_view line) {
    const size_t at = index++;
    if (line.find('$') == std::string_view::npos || Line_Not_Written(line)) return;
    for (size_t p = line.find('$'); p != std::string_view::npos; p = line.find('$', p + 1)) {
      const size_t n = Name_Length(line.substr(p + 1));
      if (n == 0 || p + 1 + n >= line.size() || line[p + 1 + n] != '$') continue;
      // Without definitions in the page, "$price$" may be ordinary text and is passed over, while
      // a name starting like the built-ins is still reported as a likely typo.
      if (!page_has_definitions &&
          Find_Lower_Ascii(line.substr(p + 1, kBuiltin_Start.size()), kBuiltin_Start, 0) != 0) {
        p += n + 1;  // as below
        continue;
      }
      std::string message(1, '\'');
      message.append(line.substr(p, n + 2));
      message += "' left in the page";
      run.Warn_Strict(run.origins->At(at), message);
      // In "$a$b$" the first name ends at offset 2, and the search goes on from 3. Otherwise that
      // "$" would open a second name, "$b$".
      p += n + 1;  // the closing "$" opens no name
    }
  });
}

}  // namespace tq
