#include "pipeline/Include_Dirs_Platform.h"

#include "platform/Name_Parts.h"

namespace tq {

bool Include_Dirs_Platform::Relative(const std::string& name) {
  return !name.empty() && !Rooted_Name(name);
}

bool Include_Dirs_Platform::Names_A_File(const std::vector<Dir_Entry>& entries) {
  return !entries.empty() && entries[0].is_regular_file;
}

std::string Include_Dirs_Platform::In(const std::string& dir, const std::string& name) const {
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) return dir + name;
  return dir + "/" + name;
}

void Include_Dirs_Platform::Note_Found(const std::string& name, const std::string& where) {
  std::lock_guard lock(mutex_);
  found_[name] = where;
}

std::string Include_Dirs_Platform::Found_In_Dirs(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = found_.find(name);
  return it == found_.end() ? std::string() : it->second;
}

std::vector<Dir_Entry> Include_Dirs_Platform::Find_Entries(const std::string& name,
                                                           size_t max_entries) {
  std::vector<Dir_Entry> entries = inner_.Find_Entries(name, max_entries);
  if (Names_A_File(entries) || !Relative(name)) return entries;
  for (const std::string& dir : dirs_) {
    const std::string there = In(dir, name);
    std::vector<Dir_Entry> found = inner_.Find_Entries(there, max_entries);
    if (Names_A_File(found)) {
      Note_Found(name, there);
      return found;
    }
  }
  return entries;
}

bool Include_Dirs_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  if (inner_.Read_Existing_File(name, out)) return true;
  if (!Relative(name)) return false;
  for (const std::string& dir : dirs_) {
    const std::string there = In(dir, name);
    if (inner_.Read_Existing_File(there, out)) {
      Note_Found(name, there);
      return true;
    }
  }
  return false;
}

std::unique_ptr<Read_Only_File> Include_Dirs_Platform::Open_Read_Only(const std::string& name) {
  auto file = inner_.Open_Read_Only(name);
  if (file || !Relative(name)) return file;
  for (const std::string& dir : dirs_) {
    const std::string there = In(dir, name);
    if (!Names_A_File(inner_.Find_Entries(there, 1))) continue;
    Note_Found(name, there);
    return inner_.Open_Read_Only(there);
  }
  return file;
}

std::optional<std::string> Include_Dirs_Platform::Version_Block(const std::string& name) {
  auto block = inner_.Version_Block(name);
  if (block || !Relative(name) || Names_A_File(inner_.Find_Entries(name, 1))) return block;
  for (const std::string& dir : dirs_) {
    const std::string there = In(dir, name);
    if (!Names_A_File(inner_.Find_Entries(there, 1))) continue;
    Note_Found(name, there);
    return inner_.Version_Block(there);
  }
  return block;
}

}  // namespace tq
