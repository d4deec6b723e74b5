// Parts of a file name; "/" and "\" both separate folders (and ":" a drive on Windows).
#pragma once

#include <string>

namespace tq {

// The name up to and including its last separator; empty when it has none.
std::string Dir_Part(const std::string& name);
// The name after its last separator.
std::string File_Name_Part(const std::string& name);
// From the last dot, dot included, when no separator follows it; else empty.
std::string Ext_Part(const std::string& name);

}  // namespace tq
