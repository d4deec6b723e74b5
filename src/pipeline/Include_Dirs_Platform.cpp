#include "pipeline/Include_Dirs_Platform.h"

#include "platform/Name_Parts.h"

namespace tq {

bool Include_Dirs_Platform::Relative(const std::string& name) {
  return !name.empty() && !Rooted_Name(name);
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

bool Include_Dirs_Platform::Names_A_File(const std::string& place) {
  const std::vector<Dir_Entry> entries = probe_.Find_Entries(place, 1);
  return !entries.empty() && entries[0].is_regular_file;
}

std::string Include_Dirs_Platform::Place(const std::string& name, bool read) {
  if (!Relative(name) || Names_A_File(name)) return name;
  const bool note_missed = read && missed_;
  if (note_missed) missed_(name);
  for (size_t k = 0; k < dirs_.size(); ++k) {
    const std::string there = In(dirs_[k], name);
    if (!Names_A_File(there)) {
      if (note_missed) missed_(there);
      continue;
    }
    if (looked_in_) {
      looked_in_(name);
      for (size_t before = 0; before < k; ++before) looked_in_(In(dirs_[before], name));
    }
    std::lock_guard lock(mutex_);
    found_[name] = there;
    return there;
  }
  for (const std::string& dir : dirs_) inner_.Find_Entries(In(dir, name), 1);
  return name;
}

std::vector<Dir_Entry> Include_Dirs_Platform::Find_Entries(const std::string& name,
                                                           size_t max_entries) {
  return inner_.Find_Entries(Place(name, false), max_entries);
}

bool Include_Dirs_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  return inner_.Read_Existing_File(Place(name, true), out);
}

std::unique_ptr<Read_Only_File> Include_Dirs_Platform::Open_Read_Only(const std::string& name) {
  return inner_.Open_Read_Only(Place(name, false));
}

std::optional<std::string> Include_Dirs_Platform::Version_Block(const std::string& name) {
  return inner_.Version_Block(Place(name, false));
}

}  // namespace tq
