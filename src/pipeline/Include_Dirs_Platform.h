// The folders of -I: a layer that looks for a file not found where it is named in each of
// them, in order. It stands outside the pipeline's layer, so that every place looked at
// passes through the depfile's notes.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Forwarding_Platform.h"

namespace tq {

class Include_Dirs_Platform : public Forwarding_Platform {
 public:
  // dirs: full paths, in the order they are looked in.
  Include_Dirs_Platform(Platform& inner, std::vector<std::string> dirs)
      : Forwarding_Platform(inner), dirs_(std::move(dirs)) {}

  // The full path where name was last found in one of the folders; empty when it was found
  // where it is named, or nowhere.
  std::string Found_In_Dirs(const std::string& name) const;

  // A relative name whose first match is no file (nothing, or a folder) is looked for in each
  // folder, as a part is read from them: the first whose first match is a file gives the
  // answer; when none does, the answer is the one beside the page.
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  // A file with no version block is not looked for elsewhere: only a name that names no file.
  std::optional<std::string> Version_Block(const std::string& name) override;

 private:
  // True for a name the folders may answer: not empty, and not rooted (Rooted_Name).
  static bool Relative(const std::string& name);
  // True when the first of entries is a file, as the file functions and File_Exists ask.
  static bool Names_A_File(const std::vector<Dir_Entry>& entries);
  // The folder's place for name.
  std::string In(const std::string& dir, const std::string& name) const;
  void Note_Found(const std::string& name, const std::string& where);

  std::vector<std::string> dirs_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> found_;
};

}  // namespace tq
