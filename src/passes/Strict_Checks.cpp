#include "passes/Strict_Checks.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "text/Case_Fold.h"
#include "text/Text_Ops.h"

namespace tq {

namespace {

// The one place that names them: the directive and function tables take this over.
constexpr std::array<std::string_view, 8> kDirectives = {
    "include_usr",      "insert_file", "insert_file_aspre", "insert_script_ref",
    "insert_style_ref", "ident",       "pushident",         "popident",
};
constexpr std::array<std::string_view, 7> kFunctions = {
    "get_file_version",  "get_file_release",  "get_file_datetime",  "get_file_filesize",
    "get_file_filedate", "get_file_filetime", "make_url_canonical",
};

bool Is_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Listed(std::span<const std::string_view> names, std::string_view name) {
  const std::string lower = Lower_Ascii(name);
  return std::find(names.begin(), names.end(), lower) != names.end();
}

// True for the lines Write_Page leaves out: blank ones and the indentation directives.
bool Line_Not_Written(std::string_view line) {
  return Is_Blank(line) || Find_Lower_Ascii(line, "%pushident%", 0) != std::string_view::npos ||
         Find_Lower_Ascii(line, "%popident%", 0) != std::string_view::npos ||
         Find_Lower_Ascii(line, "%ident%", 0) != std::string_view::npos;
}

}  // namespace

std::span<const std::string_view> Directive_Names() { return kDirectives; }
std::span<const std::string_view> Function_Names() { return kFunctions; }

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
        if (!Listed(kDirectives, directive.substr(1, n)) &&
            defined.count(Lower_Ascii(directive)) == 0)
          run.Warn_Strict(run.origins->At(at),
                          "unknown directive '" + std::string(directive) + "'");
      }
    }
    for (size_t p = line.find('%'); p != std::string_view::npos; p = line.find('%', p + 1)) {
      const size_t n = Name_Length(line.substr(p + 1));
      if (n == 0 || p + 1 + n >= line.size() || line[p + 1 + n] != '(') continue;
      const std::string call(line.substr(p, n + 2));
      if (!Listed(kFunctions, line.substr(p + 1, n)))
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
