// The make rule that names every file a run read or looked for, as make and ninja read such
// rules.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tq {

// A full path with forward slashes, "." components dropped and each ".." taking away the
// component before it; relative to folder (a full path too) when it lies inside it. A name
// that make would read specially when written relative (a leading "~", or a special target
// such as ".IGNORE") stays full. A path from the root "/" keeps its backslashes: there they
// are characters of a name, not separators.
std::string Dependency_Name(const std::string& full_path, const std::string& folder);

// The names of the rule from the full paths a run noted, in the order met: each as
// Dependency_Name gives it (relative to folder), once, however many spellings it was met in
// ("a/b", "a//b", "a/./b"). The source (the first path, when source_first) comes first, the
// others in the order of their bytes: files read on several threads are met in any order,
// and the same run should give the same depfile.
std::vector<std::string> Depfile_Names(const std::vector<std::string>& full_paths,
                                       const std::string& folder, bool source_first);

// Makes text the rule "target: name ..." over continued lines, then an empty rule "name:"
// for each name, so that a deleted file does not stop the build, with every line ended by
// CR LF. A space is written "\ ", "#" "\#", ":" "\:" and "$" "$$", and "%" "\%" where it
// would make a rule a pattern; a backslash target has forward slashes. False, with error
// naming the name and the character, when make or ninja would read the target or a name
// as another name, a variable, a pattern or a recipe.
bool Depfile_Text(const std::string& target, const std::vector<std::string>& names,
                  std::string& text, std::string& error);

// The names ninja reads name as, when name holds a character at which ninja ends a name
// (" & ' * < > ? ^ `): the runs between them; empty when it holds none.
std::vector<std::string> Ninja_Pieces(const std::string& name);

// False, with error naming the name and the piece, when ninja would read one of names
// (relative to folder, a full path) as a name that exists.
bool Check_Ninja_Pieces(Platform& platform, const std::string& folder,
                        const std::vector<std::string>& names, std::string& error);

}  // namespace tq
