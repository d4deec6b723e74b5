// The warnings of --strict: names that look like tq's but are none of them (the names of
// the directive and function tables are tq's), and the places where the page language changes
// the page in a way its writer seldom means (a directive after other text, a line that goes as
// a comment, a definition inside longer words, blank lines in <pre>, ...). Each check observes
// the page or a file as a pass is about to act on it; none changes a byte.
//
// When each check runs: a definition file's lines when the file is read (Include_User_Defs);
// the directives and the inline calls on the page after the insertions, when every part is in
// and before anything is replaced; the definitions' matches and the inline functions' files on
// the page about to be substituted; UTF-8 in a page read as Windows-1252 on the page about to
// get its entities, and blank lines in <pre> there too (the entities add no line and blank
// none); the "$NAME$" left over on the page about to be written (after the entities), on the
// lines that will be written.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Run_Context.h"
#include "passes/Directives.h"
#include "text/Line_List.h"
#include "text/replace/Replace_Engine.h"

namespace tq {

// text between apostrophes, as the messages quote.
std::string Quote(std::string_view text);
// The index of the line of a joined text that holds offset.
size_t Line_Index_At(std::string_view text, size_t offset);

// The length of the NAME at the start of text: an ASCII letter, then letters, digits or "_";
// 0 when text does not start with one.
size_t Name_Length(std::string_view text);
// True when a NAME (no "%") looks like one of tq's names, so that an unknown one is a typo:
// it starts with the first word and "_" of a directive's or function's name ("get_",
// "insert_", ...), or is one edit (two, for names of 8 letters or more) from a name.
bool Looks_Like_Tq_Name(std::string_view name);

// Warns about every line whose trimmed text starts with "%NAME%" that looks like tq's and is
// no directive (nor the name of a definition of user_defs), every "%NAME(" that looks like
// tq's and is no function, every function's "%NAME(" with no ")%" after it on its line, and
// every script, style or indentation directive that stands after other text on its line.
void Check_Directives_And_Calls(Run_Context& run, const Line_List& source,
                                const Line_List& user_defs);
// Warns when the name of the directive kind, which line holds (from where), stands after
// other text: the pass replaces the whole line, and that text is lost.
void Check_Directive_Start(Run_Context& run, std::string_view line, Directive_Kind kind,
                           Line_Origin where);
// True when Strip_Comment_Lines drops line as a comment because it starts with "rem" and a
// letter, a digit or a byte from 0x80 (a letter of a charset): a word such as "remarkable"
// or "remède", seldom meant as a comment.
bool Is_Rem_Word(std::string_view line);
// The warning about such a line, at where.
void Warn_Rem_Word(Run_Context& run, Line_Origin where, std::string_view line);
// The hint for a file named name, not found, by the directive or call at where: when where is
// in a part and a file of that name stands beside the part, " (NAME stands beside PART: names
// are taken from the page's folder)"; else empty. Looked up so that no depfile hears of it.
std::string Beside_Hint(Run_Context& run, Line_Origin where, const std::string& name);

// The definitions of the definition files, as they are read: warns at a name defined again,
// naming the line of the first definition (a -D definition before them never counts).
class Definition_Places {
 public:
  // The definition line, of origin where.
  void Add(Run_Context& run, std::string_view line, Line_Origin where);

 private:
  struct First {
    Line_Origin where;
    std::string value;
  };
  std::unordered_map<std::string, First> first_;  // by the name in upper case
};

// Warns at the first place where a definition whose name begins or ends with a letter, a
// digit or a byte from 0x80 is matched inside a longer word (that byte right before or after
// the match), on the page about to be substituted; builtins are the built-in variables'
// steps, replaced before the definitions.
void Check_Definition_Words(Run_Context& run, const Line_List& source, const Line_List& user_defs,
                            std::span<const Replace_Step> builtins);
// Warns at every inline call whose function needs an existing file that is not found, on the
// page about to be substituted (the built-ins are filled into its argument first).
void Check_Function_Files(Run_Context& run, const Line_List& source,
                          std::span<const Replace_Step> builtins);
// Looks at the page about to get its entities, in one read: warns once for every <pre> block
// (not the pre form of an insertion) that holds a blank line, which the page loses; and, when
// read_as_1252_unasked (the page is Windows-1252 because nothing said otherwise: no mark, no
// --charset), at the first character of a page without "charset=" whose bytes are valid
// UTF-8 and hold a byte the entity table would replace inside a UTF-8 character. Gives
// whether the page holds a "$" (the entities bring none and take none away), so that the
// page is read once more only when there are names to look for.
bool Check_Page_Bytes(Run_Context& run, const Line_List& source, bool read_as_1252_unasked);
// Warns about every parameter after the source name that spells one of tq's options.
void Check_Parameters(Run_Context& run, std::span<const std::string> params);
// Warns about every "$NAME$" on a line of source that the page will show (not blank, no
// indentation directive) when the page has definitions or NAME starts like the built-ins'
// ("this_"): elsewhere "$NAME$" is text (SQL's dollar quotes, password hashes, formulas).
void Check_Names_Left(Run_Context& run, const Line_List& source, bool page_has_definitions);
// True when lines holds a definition (a line with "=" after its first byte).
bool Holds_Definition(const Line_List& lines);

}  // namespace tq
