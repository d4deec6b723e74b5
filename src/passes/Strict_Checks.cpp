#include "passes/Strict_Checks.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "passes/Directives.h"
#include "passes/File_Functions.h"
#include "text/Case_Fold.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// A name of the tables without its "%" and its closing "%" or "(", as a check compares it.
constexpr std::string_view Bare(std::string_view name) {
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
  static const auto names = [] {
    std::array<std::string_view, kFile_Functions.size()> bare{};
    for (size_t k = 0; k < kFile_Functions.size(); ++k) bare[k] = Bare(kFile_Functions[k].name);
    return bare;
  }();
  return names;
}

bool Is_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Listed(std::span<const std::string_view> names, std::string_view name) {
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

}  // namespace

size_t Name_Length(std::string_view text) {
  if (text.empty() || !Is_Letter(text[0])) return 0;
  size_t n = 1;
  while (n < text.size() &&
         (Is_Letter(text[n]) || (text[n] >= '0' && text[n] <= '9') || text[n] == '_'))
    ++n;
  return n;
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
    const size_t at = index++;
    if (line.find('%') == std::string_view::npos) return;
    const std::string_view trimmed = Trim_Text(line);
    if (!trimmed.empty() && trimmed[0] == '%') {
      const size_t n = Name_Length(trimmed.substr(1));
      if (n > 0 && n + 1 < trimmed.size() && trimmed[n + 1] == '%') {
        const std::string_view directive = trimmed.substr(0, n + 2);
        if (!Listed(kDirective_Names, directive.substr(1, n)) &&
            defined.count(Lower_Ascii(directive)) == 0)
          run.Warn_Strict(run.origins->At(at),
                          "unknown directive '" + std::string(directive) + "'");
      }
    }
    for (size_t p = line.find('%'); p != std::string_view::npos; p = line.find('%', p + 1)) {
      const size_t n = Name_Length(line.substr(p + 1));
      if (n == 0 || p + 1 + n >= line.size() || line[p + 1 + n] != '(') continue;
      const std::string call(line.substr(p, n + 2));
      if (!Listed(Function_Names(), line.substr(p + 1, n)))
        run.Warn_Strict(run.origins->At(at), "unknown function '" + call + "'");
      else if (line.find(")%", p + n + 2) == std::string_view::npos)
        run.Warn_Strict(run.origins->At(at), "'" + call + "' has no closing ')%'");
    }
  });
}

void Check_Names_Left(Run_Context& run, const Line_List& source) {
  const std::string& text = source.Get_Joined_Text();
  if (text.find('$') == std::string::npos) return;
  size_t index = 0;
  For_Each_Line(text, [&](std::string_view line) {
    const size_t at = index++;
    if (line.find('$') == std::string_view::npos || Line_Not_Written(line)) return;
    for (size_t p = line.find('$'); p != std::string_view::npos; p = line.find('$', p + 1)) {
      const size_t n = Name_Length(line.substr(p + 1));
      if (n == 0 || p + 1 + n >= line.size() || line[p + 1 + n] != '$') continue;
      std::string message(1, '\'');
      message.append(line.substr(p, n + 2));
      message += "' left in the page";
      run.Warn_Strict(run.origins->At(at), message);
      p += n + 1;  // the closing "$" opens no name
    }
  });
}

}  // namespace tq
