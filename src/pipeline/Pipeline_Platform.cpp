/*
 * Forwards reads to the wrapped platform and records the names that were found, while page output
 * goes to a chosen file or on to standard output. The mutex guards the list and the set behind it,
 * but not the noting switch or the page file pointer, so set both before threads start.
 */
#include "pipeline/Pipeline_Platform.h"

#include "platform/Name_Parts.h"

namespace tq {

std::vector<std::string> Pipeline_Platform::Files_Read() const {
  std::lock_guard lock(mutex_);
  return files_read_;
}

void Pipeline_Platform::Note(const std::string& name) {
  if (!noting_) return;
  // The path is resolved at the time of the read, since a later change of current directory would
  // alter its meaning, and outside the lock to keep that short.
  std::string full = system_.Full_Path(name);
  std::lock_guard lock(mutex_);
  if (seen_.insert(full).second) files_read_.push_back(std::move(full));
}

std::vector<Dir_Entry> Pipeline_Platform::Find_Entries(const std::string& name,
                                                       size_t max_entries) {
  std::vector<Dir_Entry> entries = system_.Find_Entries(name, max_entries);
  // A wildcard name stands for the files it matched; a folder is not a file read.
  for (const Dir_Entry& e : entries)
    if (e.is_regular_file) Note(Dir_Part(name) + e.name);
  return entries;
}

void Pipeline_Platform::Read_Whole_File(const std::string& name, std::string& out) {
  system_.Read_Whole_File(name, out);
  // Noted after the read, so a read that throws leaves no entry.
  Note(name);
}

bool Pipeline_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  const bool exists = system_.Read_Existing_File(name, out);
  if (exists) Note(name);
  return exists;
}

std::unique_ptr<Read_Only_File> Pipeline_Platform::Open_Read_Only(const std::string& name) {
  auto file = system_.Open_Read_Only(name);
  if (file) Note(name);
  return file;
}

std::optional<std::string> Pipeline_Platform::Version_Block(const std::string& name) {
  auto block = system_.Version_Block(name);
  if (block) Note(name);
  return block;
}

void Pipeline_Platform::Write_Stdout(const char* data, size_t count) {
  if (page_file_ == nullptr)
    system_.Write_Stdout(data, count);
  else
    page_file_->Write(data, count);  // a failure shows when the file is committed
}

}  // namespace tq
