#include "pipeline/Pipeline_Platform.h"

#include <algorithm>

#include "platform/Name_Parts.h"

namespace tq {

namespace {

bool Wildcard_In_Last_Part(const std::string& name) {
  return name.find_first_of("*?", Dir_Part(name).size()) != std::string::npos;
}

// The end of each component of a full path ("/a/b" gives 2 and 4).
std::vector<size_t> Component_Ends(const std::string& full) {
  std::vector<size_t> ends;
  for (size_t at = 0; at < full.size(); ++at)
    if (full[at] != '/' && (at + 1 == full.size() || full[at + 1] == '/')) ends.push_back(at + 1);
  return ends;
}

// The component that ends at end.
std::string Component_At(const std::string& full, size_t end) {
  const size_t slash = full.rfind('/', end - 1);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return full.substr(start, end - start);
}

}  // namespace

std::vector<std::string> Pipeline_Platform::Files_Read() const {
  std::lock_guard lock(mutex_);
  return files_read_;
}

std::string Pipeline_Platform::Settled_Path(const std::string& name) {
  const std::string full = system_.Full_Path(name);
  const std::vector<size_t> ends = Component_Ends(full);
  size_t last_up = ends.size();  // the last ".." component
  for (size_t k = ends.size(); k-- > 0;)
    if (Component_At(full, ends[k]) == "..") {
      last_up = k;
      break;
    }
  // Without a "..", the text is the file opened, whatever links it passes.
  if (last_up == ends.size()) return full;
  if (auto real = system_.Real_Path(full.substr(0, ends[last_up])))
    return *real + full.substr(ends[last_up]);
  // A folder on the way is missing: the longest part that exists, then the first name
  // missing in it, which is what has to appear before the file can.
  for (size_t k = last_up; k-- > 0;) {
    auto real = system_.Real_Path(full.substr(0, ends[k]));
    if (!real) continue;
    const std::string missing = Component_At(full, ends[k + 1]);
    // Below a file that is no folder, the file itself.
    if (missing == "." || missing == "..") return *real;
    return *real + (real->ends_with('/') ? "" : "/") + missing;
  }
  // Not even the first folder exists.
  return full.substr(0, ends[0]);
}

void Pipeline_Platform::Note_Looked_In(const std::string& name) {
  if (!noting_) return;
  const std::string folder = Dir_Part(name);
  std::string settled = Settled_Path(folder.empty() ? "." : folder);
  // A missing folder: the nearest one on its way, where the first missing name would appear.
  while (!system_.Real_Path(settled)) {
    const size_t slash = settled.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0 || (slash == 2 && settled[1] == ':')) break;
    settled.erase(slash);
  }
  if (const auto id = system_.File_Identity(settled, true))
    if (std::find(written_.begin(), written_.end(), *id) != written_.end()) return;
  Note_Full(std::move(settled));
}

void Pipeline_Platform::Note_Opened(const std::string& name) {
  if (!opened_) return;
  const auto file = system_.File_Identity(name, true);
  const auto link = system_.File_Identity(name, false);
  std::lock_guard lock(mutex_);
  if (file) files_opened_.emplace_back(*file, name);
  if (link && !(file && *file == *link)) files_opened_.emplace_back(*link, name);
}

std::optional<std::string> Pipeline_Platform::Opened_Among(const std::vector<File_Id>& ids) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, name] : files_opened_)
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return name;
  return std::nullopt;
}

void Pipeline_Platform::Note_Full(std::string full) {
  std::lock_guard lock(mutex_);
  if (seen_.insert(full).second) files_read_.push_back(std::move(full));
}

void Pipeline_Platform::Note(const std::string& name, const std::vector<Dir_Entry>* matches) {
  if (!noting_) return;
  if (!Wildcard_In_Last_Part(name)) {
    Note_Full(Settled_Path(name));
    return;
  }
  // A wildcard stands for its folder, never for the pattern: a new match changes the folder.
  const std::string folder = Dir_Part(name);
  std::string settled = Settled_Path(folder.empty() ? "." : folder);
  Note_Full(settled);
  if (matches == nullptr) return;
  if (!settled.ends_with('/')) settled += '/';
  // The files matched are the ones whose facts the page may hold.
  for (const Dir_Entry& e : *matches)
    if (e.is_regular_file) Note_Full(settled + e.name);
}

std::vector<Dir_Entry> Pipeline_Platform::Find_Entries(const std::string& name,
                                                       size_t max_entries) {
  std::vector<Dir_Entry> entries = system_.Find_Entries(name, max_entries);
  Note(name, &entries);
  return entries;
}

void Pipeline_Platform::Read_Whole_File(const std::string& name, std::string& out) {
  system_.Read_Whole_File(name, out);
  Note(name);
  Note_Opened(name);
}

void Pipeline_Platform::Read_Standard_Input(std::string& out) {
  system_.Read_Standard_Input(out);
  if (!opened_) return;
  const auto file = system_.Standard_Input_Identity();
  std::lock_guard lock(mutex_);
  if (file) files_opened_.emplace_back(*file, "-");
}

bool Pipeline_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  const bool exists = system_.Read_Existing_File(name, out);
  Note(name);
  if (exists) Note_Opened(name);
  // A wildcard name read is its first match; on POSIX the file opened is the one the name
  // spells, which then exists as well.
  if (exists && noting_ && Wildcard_In_Last_Part(name)) {
    const std::vector<Dir_Entry> first = system_.Find_Entries(name, 1);
    Note(name, &first);
    if (system_.Real_Path(name)) Note_Full(system_.Full_Path(name));
  }
  return exists;
}

std::unique_ptr<Read_Only_File> Pipeline_Platform::Open_Read_Only(const std::string& name) {
  auto file = system_.Open_Read_Only(name);
  Note(name);
  if (file) Note_Opened(name);
  return file;
}

std::optional<std::string> Pipeline_Platform::Version_Block(const std::string& name) {
  auto block = system_.Version_Block(name);
  Note(name);
  Note_Opened(name);  // read whether it holds a block or not
  return block;
}

void Pipeline_Platform::Write_Stdout(const char* data, size_t count) {
  if (page_file_ == nullptr)
    system_.Write_Stdout(data, count);
  else
    page_file_->Write(data, count);  // a failure shows when the file is committed
}

}  // namespace tq
