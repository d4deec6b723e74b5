// The directives: lines that a pass acts on because they hold a directive's name. Adding a row
// here (and its handling in its pass) is the whole change: each pass's prefilter is derived.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tq {

enum class Directive_Kind : uint8_t {
  kInclude_Defs,        // a definition file, collected before the insertions
  kInsert_File_As_Pre,  // a file inserted escaped inside <pre>
  kInsert_File,         // a file inserted with its comment lines stripped
  kScript_Ref,          // a script tag
  kStyle_Ref,           // a style-sheet link
  kPush_Indent,         // the indentation level saved
  kPop_Indent,          // the saved level back
  kIndent,              // the level moved by +n or -n, or set to n
  kCount                // not a kind: how many there are
};

// The pass that acts on a directive.
enum class Directive_Pass : uint8_t { kUser_Defs, kInsert_Files, kReference_Tags, kIndentation };

struct Directive_Row {
  std::string_view name;  // lower case; found in a line in any ASCII letter case
  Directive_Kind kind;
  Directive_Pass pass;
};

// Every directive. Within a pass, the first row whose name a line holds decides what the line
// is ("%insert_file_aspre" before "%insert_file%").
inline constexpr std::array<Directive_Row, static_cast<size_t>(Directive_Kind::kCount)>
    kDirectives = {{
        {"%include_usr%", Directive_Kind::kInclude_Defs, Directive_Pass::kUser_Defs},
        {"%insert_file_aspre", Directive_Kind::kInsert_File_As_Pre, Directive_Pass::kInsert_Files},
        {"%insert_file%", Directive_Kind::kInsert_File, Directive_Pass::kInsert_Files},
        {"%insert_script_ref%", Directive_Kind::kScript_Ref, Directive_Pass::kReference_Tags},
        {"%insert_style_ref%", Directive_Kind::kStyle_Ref, Directive_Pass::kReference_Tags},
        {"%pushident%", Directive_Kind::kPush_Indent, Directive_Pass::kIndentation},
        {"%popident%", Directive_Kind::kPop_Indent, Directive_Pass::kIndentation},
        {"%ident%", Directive_Kind::kIndent, Directive_Pass::kIndentation},
    }};

// The longest start that the names of pass's directives share: a line without it holds none
// of them, so a pass looks only at the lines that hold it.
constexpr std::string_view Directive_Prefix(Directive_Pass pass) {
  std::string_view prefix;
  bool first = true;
  for (const Directive_Row& row : kDirectives) {
    if (row.pass != pass) continue;
    if (first) {
      prefix = row.name;
      first = false;
      continue;
    }
    size_t k = 0;
    while (k < prefix.size() && k < row.name.size() && prefix[k] == row.name[k]) ++k;
    prefix = prefix.substr(0, k);
  }
  return prefix;
}

// The name of kind.
constexpr std::string_view Directive_Name(Directive_Kind kind) {
  for (const Directive_Row& row : kDirectives)
    if (row.kind == kind) return row.name;
  return {};
}

// The first of pass's directives (in table order) whose name line holds, in any ASCII letter
// case; none when it holds none.
std::optional<Directive_Kind> Find_Directive(std::string_view line, Directive_Pass pass);

}  // namespace tq
