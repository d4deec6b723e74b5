// The inline functions "%get_file_version(" ... ")%" replaced by their results inside lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "text/Line_List.h"

namespace tq {

// One inline function: its name (with "%" and "("), its kind 1 to 7.
struct File_Function {
  std::string_view name;
  int kind;
};

// The seven functions in the order their passes run.
extern const File_Function kFile_Functions[7];

// The result of one call of kind (1 to 7) with argument; empty for a missing file.
std::string Eval_File_Function(Platform& platform, const std::string& argument, int kind);
// One pass of one function over line: complete calls replaced left to right, the search
// starting again at the line's start after each; the line stays as it is from the first
// incomplete call on. At most 10,000 more replacements than the name occurred before.
std::string Expand_In_Line(Platform& platform, std::string line, const File_Function& function);
// One pass of one function over every line of list.
void Expand_File_Function(Platform& platform, Line_List& list, const File_Function& function);
// The seven passes, one after the other, over every line of source.
void Expand_File_Functions(Platform& platform, Line_List& source);

}  // namespace tq
