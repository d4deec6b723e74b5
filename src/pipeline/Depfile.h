// The make rule that names every file a run read, as make and ninja read such rules.
#pragma once

#include <string>
#include <vector>

namespace tq {

// A full path with forward slashes, "." components dropped and each ".." taking away the
// component before it; relative to folder (a full path too) when it lies inside it.
std::string Dependency_Name(const std::string& full_path, const std::string& folder);

// "target: name ..." over continued lines, then an empty rule "name:" for each name, so
// that a deleted file does not stop the build. A space is written "\ ", "#" "\#" and "$"
// "$$"; every line ends with CR LF. False, with the failure message in error, for a name that
// make or ninja cannot read as that one name.
bool Depfile_Text(const std::string& target, const std::vector<std::string>& names,
                  std::string& text, std::string& error);

}  // namespace tq
