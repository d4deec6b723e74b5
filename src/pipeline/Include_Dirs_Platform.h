// The folders of -I: a layer that looks for a file not found where it is named in each of
// them, in order. It stands outside the pipeline's layer, so that the place a file is found
// in passes through the depfile's notes; each place looked at before it is handed on as a
// place looked in, and the places of a name found nowhere are noted as missing files.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Forwarding_Platform.h"

namespace tq {

class Include_Dirs_Platform : public Forwarding_Platform {
 public:
  // dirs: full paths, in the order they are looked in. probe answers whether a place holds
  // the file without noting anything (the system, beneath the pipeline); looked_in is told
  // each place passed over before the one the file is found in.
  Include_Dirs_Platform(Platform& inner, Platform& probe, std::vector<std::string> dirs,
                        std::function<void(const std::string&)> looked_in)
      : Forwarding_Platform(inner),
        probe_(probe),
        dirs_(std::move(dirs)),
        looked_in_(std::move(looked_in)) {}

  // The full path where name was last found in one of the folders; empty when it was found
  // where it is named, or nowhere.
  std::string Found_In_Dirs(const std::string& name) const;

  // A relative name that matches nothing is looked for in each folder; the first that
  // matches something gives the answer.
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  // A name that is no regular file is looked for in each folder; the first regular file
  // found is read.
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  // A file with no version block is not looked for elsewhere: only a name that matches nothing.
  std::optional<std::string> Version_Block(const std::string& name) override;

 private:
  // What a place must hold to be taken.
  enum class Wanted { kAnything, kRegular_File };
  // True for a name the folders may answer: not empty, and not rooted ("/x", "\x", "C:x").
  static bool Relative(const std::string& name);
  // The folder's place for name.
  std::string In(const std::string& dir, const std::string& name) const;
  // The place the call for name goes to: name itself when it holds first_wanted, else the
  // first folder's place that holds wanted, the places passed over handed to looked_in_ and
  // the one found noted; name when none does, every folder's place then looked up through
  // the inner platform, so that each is noted as looked for.
  std::string Place(const std::string& name, Wanted first_wanted, Wanted wanted);
  bool Holds(const std::string& place, Wanted wanted);

  Platform& probe_;
  std::vector<std::string> dirs_;
  std::function<void(const std::string&)> looked_in_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> found_;
};

}  // namespace tq
