// The inline functions "%get_file_version(" ... ")%" replaced by their results inside lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "text/Charset.h"
#include "text/Line_List.h"

namespace tq {

// What an inline function gives.
enum class Function_Kind : uint8_t {
  kVersion,            // the version resource's X_Version_Info
  kRelease,            // its X_Release_Info
  kVersion_Date_Time,  // its X_DateTime_Info
  kFile_Size,          // the size, grouped by the locale
  kFile_Date,          // the date of the last write, the locale's short date
  kFile_Time,          // its time of day, hours and minutes
  kUrl_Canonical,      // the argument itself, URL-escaped
  kCount               // not a kind: how many there are
};

// What a function's routine is handed beside its argument.
enum class Function_Needs : uint8_t {
  kArgument,       // the argument alone
  kExisting_File,  // the argument names an existing file: the search that found it
};

struct File_Search;

// One call of a function: what its routine works from.
struct Function_Call {
  Platform& platform;
  const std::string& argument;  // between the parentheses, one pair of quotes removed
  const File_Search* search;    // the file's entries when the function needs an existing file
  const Charset& charset;       // the page's
};

// One inline function: its name (lower case, with "%" and "("), its kind, what it needs and
// the routine that makes its result.
struct File_Function {
  std::string_view name;
  Function_Kind kind;
  Function_Needs needs;
  std::string (*routine)(const Function_Call& call);
};

// Every inline function, in the order they run over each line: a call that a result brings in
// is evaluated only when its function comes later in this table.
extern const std::array<File_Function, static_cast<size_t>(Function_Kind::kCount)> kFile_Functions;

// True when some function's name starts at text[at], in any ASCII letter case: the lines
// without such a place are left as they are.
bool Function_Name_At(std::string_view text, size_t at);
// The result of one call of function with argument; empty for a missing file when the
// function needs an existing one.
std::string Eval_File_Function(Platform& platform, const std::string& argument,
                               const File_Function& function, const Charset& charset);
// One pass of one function over line: complete calls replaced left to right, the search
// starting again at the line's start after each; the line stays as it is from the first
// incomplete call on. At most 10,000 more replacements than the name occurred before.
std::string Expand_In_Line(Platform& platform, std::string line, const File_Function& function,
                           const Charset& charset);
// The passes of every function, in the table's order, over every line of a page in charset.
void Expand_File_Functions(Platform& platform, Line_List& source, const Charset& charset);

}  // namespace tq
