/*
 * Rewrites script and style reference lines into HTML tags, and prepares the replacement steps
 * that fill the built-in variables and the parameters. Insert_Reference_Tags changes the page
 * itself in one sweep, while the step builders only make ordered lists and leave the page to
 * whoever runs them.
 */
#include "passes/Page_Variables.h"

#include <cstring>

#include "Version_Texts.h"
#include "dates/Http_Date.h"
#include "passes/Directives.h"
#include "passes/Get_Directive_Arg.h"
#include "text/Pattern_Finder.h"
#include "text/Text_Ops.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

std::string Generator_Name() { return Banner_Version_Text(); }

std::string Generator_Copyright() { return kGenerator_Copyright; }

std::string Generator_Flags() {
  return "Flags in effect: Strip_Comments='Yes'; Strip_EmptyLines='Yes'; Ident_Perform='Yes'; "
         "Ident_DefSpaceIncDec='" +
         Int_To_Text(1) + "';";
}

std::string Canonical_File_Name(const std::string& name) {
  return Replace_All(Lower_Ascii(name), "\\", "/");
}

void Insert_Reference_Tags(Line_List& source) {
  const std::string& text = source.Get_Joined_Text();
  // Lines without the directives' common start are copied as they are.
  Pattern_Finder finder;
  // The finder only picks out candidate lines by the start the directives share; Find_Directive
  // then decides which directive a line really holds, if any.
  finder.Reset_Ascii_Case(Directive_Prefix(Directive_Pass::kReference_Tags));
  auto find = [&](size_t from) {
    const size_t hit = finder.Find(text.data(), text.size(), from);
    return hit == Pattern_Finder::kNone ? std::string::npos : hit;
  };
  size_t hit = find(0);
  // Without a candidate the list is left untouched, which saves copying the page.
  if (hit == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  // Everything before done is already in out. Each round copies the stretch from done to the
  // candidate line, writes that line or its tag, and moves done to the next line's start.
  size_t done = 0;
  while (hit != std::string::npos) {
    const auto [start, next] = Line_Around(text, hit);
    const std::string_view line = Line_Span{start, next}.In(text);
    out.append(text, done, start - done);
    const std::optional<Directive_Kind> kind =
        Find_Directive(line, Directive_Pass::kReference_Tags);
    if (kind == Directive_Kind::kScript_Ref) {
      out += "<script src=\"" + Get_Directive_Arg(line) +
             "\" type=\"text/JavaScript\" language=\"JavaScript\"></script>\r\n";
    } else if (kind == Directive_Kind::kStyle_Ref) {
      out += "<link rel=\"stylesheet\" href=\"" + Get_Directive_Arg(line) +
             "\" type=\"text/css\" media=\"screen\" />\r\n";
    } else {
      // The line has the common start but neither directive, so it goes back as it was, ended by
      // CR LF.
      out.append(line);
      out += "\r\n";
    }
    done = next;
    hit = find(next);
  }
  out.append(text, done, std::string::npos);
  source.Take_Joined_Text(std::move(out));
}

std::vector<Replace_Step> Builtin_Steps(Platform& platform, const std::string& source_name,
                                        std::optional<uint64_t> fixed_now) {
  // Each value is made at its own step, so the two stamps are two readings of the clock.
  std::vector<Replace_Step> steps;
  // The order matters: a later step also searches the values put in by earlier ones. The file name
  // comes last, so a built-in name inside it, such as "$this_datetime$", is not filled in by these
  // steps.
  steps.push_back(Replace_Step{"$this_generator$", Generator_Name(), true});
  steps.push_back(Replace_Step{"$this_generator_copyright$", Generator_Copyright(), true});
  steps.push_back(Replace_Step{"$this_generator_flags$", Generator_Flags(), true});
  // 1.666 days are 143942.4 seconds, and the part of a second is dropped.
  steps.push_back(Replace_Step{
      "$this_datetime$", fixed_now ? Http_Date_Of_Seconds(*fixed_now, 0) : Http_Date(platform, 0.0),
      true});
  steps.push_back(Replace_Step{
      "$this_exp_datetime$",
      fixed_now ? Http_Date_Of_Seconds(*fixed_now, 143942) : Http_Date(platform, 1.666), true});
  steps.push_back(Replace_Step{"$this_filename$", Canonical_File_Name(source_name), true});
  return steps;
}

void Add_Parameter_Steps(const std::vector<std::string>& params, Replace_Step_List& steps) {
  // Straight into the list, one name buffer for all: a hundred thousand parameters cost
  // their bytes in the list, not a string object each.
  constexpr std::string_view kPrefix = "$this_param_";
  // params[0] is the source name, so a single entry means there is nothing to fill.
  if (params.size() < 2) return;
  size_t bytes = 0;
  for (size_t n = 1; n < params.size(); ++n) bytes += params[n].size();
  // Room for every value and name at once: the 8 bytes beyond the prefix hold the closing "$" and
  // up to seven digits.
  steps.Reserve(params.size() - 1, bytes + (kPrefix.size() + 8) * (params.size() - 1));
  std::string search(kPrefix);
  for (size_t n = 1; n < params.size(); ++n) {
    // Cuts the last number off and keeps the prefix. The "$" added after the new number keeps
    // "$this_param_1$" from matching the start of "$this_param_12$".
    search.resize(kPrefix.size());
    search += std::to_string(n);
    search += '$';
    steps.Add(search, params[n], true);
  }
}

}  // namespace tq
