/*
 * Turns a name into the place its file is found in, then hands the call to the inner platform with
 * that place. Place does the search for all four overrides, which differ only in what the name
 * itself and a folder's place must hold. It asks the probe first, so the inner platform sees the
 * place chosen. Found_In_Dirs reads the map Place fills, under the same mutex.
 */
#include "pipeline/Include_Dirs_Platform.h"

namespace tq {

bool Include_Dirs_Platform::Relative(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  // Tested on every system, unlike in Rooted_Name: "a:b.txt" is never looked for in the folders,
  // even on POSIX.
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return !drive;
}

std::string Include_Dirs_Platform::In(const std::string& dir, const std::string& name) const {
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) return dir + name;
  return dir + "/" + name;
}

std::string Include_Dirs_Platform::Found_In_Dirs(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = found_.find(name);
  return it == found_.end() ? std::string() : it->second;
}

bool Include_Dirs_Platform::Holds(const std::string& place, Wanted wanted) {
  const std::vector<Dir_Entry> entries = probe_.Find_Entries(place, 1);
  // Only the first match is asked for, so it alone decides for a wildcard name.
  return !entries.empty() && (wanted == Wanted::kAnything || entries[0].is_regular_file);
}

std::string Include_Dirs_Platform::Place(const std::string& name, Wanted first_wanted,
                                         Wanted wanted) {
  if (!Relative(name) || Holds(name, first_wanted)) return name;
  for (size_t k = 0; k < dirs_.size(); ++k) {
    const std::string there = In(dirs_[k], name);
    if (!Holds(there, wanted)) continue;
    if (looked_in_) {
      // The name itself was tried first, so it is reported before the folders.
      looked_in_(name);
      for (size_t before = 0; before < k; ++before) looked_in_(In(dirs_[before], name));
    }
    std::lock_guard lock(mutex_);
    found_[name] = there;
    return there;
  }
  // The answers are dropped: the calls are made for what the inner platform notes.
  for (const std::string& dir : dirs_) inner_.Find_Entries(In(dir, name), 1);
  return name;
}

std::vector<Dir_Entry> Include_Dirs_Platform::Find_Entries(const std::string& name,
                                                           size_t max_entries) {
  return inner_.Find_Entries(Place(name, Wanted::kAnything, Wanted::kAnything), max_entries);
}

bool Include_Dirs_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  return inner_.Read_Existing_File(Place(name, Wanted::kRegular_File, Wanted::kRegular_File), out);
}

std::unique_ptr<Read_Only_File> Include_Dirs_Platform::Open_Read_Only(const std::string& name) {
  // A folder's place may hold anything here, so a directory there ends the search, where
  // Read_Existing_File would go on to the next folder.
  return inner_.Open_Read_Only(Place(name, Wanted::kRegular_File, Wanted::kAnything));
}

std::optional<std::string> Include_Dirs_Platform::Version_Block(const std::string& name) {
  return inner_.Version_Block(Place(name, Wanted::kAnything, Wanted::kAnything));
}

}  // namespace tq
