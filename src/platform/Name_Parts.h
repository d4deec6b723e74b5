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
// True for a name that starts at a root or a drive: "/x", "\x", and on Windows "C:x" too. A
// name that is not is found from a folder ("a:b.txt" on POSIX is a name like any other).
bool Rooted_Name(const std::string& name);

}  // namespace tq
