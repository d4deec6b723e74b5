// Reading the version resource of a PE file (PE32 and PE32+) without Windows, and
// looking values up in it the way the Windows version queries do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace tq {

// The bytes of the version resource (type 16, name 1, its first language entry),
// at most the first 64 KiB; nullopt for a file that is not a PE file, has no
// such resource, or is damaged. Reads only headers, directories and the data.
std::optional<std::string> Read_Pe_Version_Block(Read_Only_File& file);

// The value at a backslash path such as "\\VarFileInfo\\Translation" or
// "\\StringFileInfo\\040904B0\\X_Version_Info": a string value as text of the form
// (Windows-1252 bytes or UTF-8), a binary value as raw bytes; nullopt when the path is not
// in the block. The block's keys are compared with the path's names as text of that form.
std::optional<std::string> Query_Version_Block(std::string_view block, std::string_view path,
                                               Text_Form form = Text_Form::kWindows_1252);

// What the block says of the value that starts at offset: whether it is a string value
// (wType 1), and where it ends (its reported length, cut at its node's end). nullopt when no
// node's value starts there. For a reader that is handed only where a value starts.
struct Version_Value {
  bool is_text = false;
  size_t end = 0;
};
std::optional<Version_Value> Version_Value_At(std::string_view block, size_t offset);

}  // namespace tq
