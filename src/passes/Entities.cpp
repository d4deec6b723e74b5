#include "passes/Entities.h"

#include <cstring>
#include <string>

namespace tq {

const TReplaceRec Entity_Table[19] = {
    {"\xE4", "&auml;"},   {"\xF6", "&ouml;"},   {"\xFC", "&uuml;"},        {"\xC4", "&Auml;"},
    {"\xD6", "&Ouml;"},   {"\xDC", "&Uuml;"},   {"\xDF", "&szlig;"},       {" < ", " &lt; "},
    {" > ", " &gt; "},    {" & ", " &amp; "},   {" <> ", " &lt;&gt; "},    {" <= ", " &lt;= "},
    {" >= ", " &gt;= "},  {"<.", "&lt;."},      {".>", ".&gt;"},           {"[<", "[&lt;"},
    {">]", "&gt;]"},      {"<<", "&lt;&lt;"},   {">>", "&gt;&gt;"},
};

std::vector<Replace_Step> Entity_Steps() {
  std::vector<Replace_Step> steps;
  for (const TReplaceRec& row : Entity_Table)
    steps.push_back(Replace_Step{std::string(row.search), std::string(row.replacement), false});
  return steps;
}

void Apply_Entity_Table(Line_List& source) {
  Apply_Steps(source, Entity_Steps());
  // Every row rebuilds the list, whether it finds anything or not.
  source.Normalise_Lines();
}

void Collapse_Blank_Lines(Line_List& source) {
  // Replacing CR LF CR LF by CR LF until none is left removes every empty line after
  // the first line; a leading run of them ends as one empty first line.
  const std::string& text = source.Get_Joined_Text();
  if (text.find("\r\n\r\n") == std::string::npos) return;
  // The first replacement would split lines holding breaks of their own; splitting
  // them first ends with the same lines.
  source.Normalise_Lines();
  std::string out;
  out.reserve(text.size());
  size_t p = 0;
  if (text.compare(0, 2, "\r\n") == 0) {
    out += "\r\n";
    while (text.compare(p, 2, "\r\n") == 0) p += 2;
  }
  while (p < text.size()) {
    size_t next = text.find('\n', p) + 1;
    if (next - p > 2) out.append(text, p, next - p);
    p = next;
  }
  source.Take_Joined_Text(std::move(out));
}

}  // namespace tq
