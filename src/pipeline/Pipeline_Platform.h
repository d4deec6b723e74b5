// A platform that passes every call on to another one (Forwarding_Platform) and, as a build
// pipeline asks, sends the page to a file instead of standard output and notes every file the
// run reads: it overrides only the calls that do either.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Forwarding_Platform.h"
#include "platform/Platform.h"

namespace tq {

class Pipeline_Platform : public Forwarding_Platform {
 public:
  explicit Pipeline_Platform(Platform& system) : Forwarding_Platform(system), system_(system) {}

  // From now on the page (standard output) goes to file; null sends it back.
  void Send_Page_To(Output_File* file) { page_file_ = file; }
  // From now on every name that is read or looked up is noted, whether it exists or not:
  // for a name with a wildcard in its last part, its folder and the files it matched.
  void Note_Files_Read() { noting_ = true; }
  // The full paths of the names noted, each once, in the order they were first met (which
  // for files read on several threads at once is any order). A ".." is settled by the file
  // system as far as the name exists; a name that does not exist ends at its first missing
  // folder when a ".." follows it.
  std::vector<std::string> Files_Read() const;

  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  void Read_Whole_File(const std::string& name, std::string& out) override;
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override;
  void Write_Stdout(const char* data, size_t count) override;

 private:
  // Notes the name, taken from the current directory, and for a wildcard name the regular
  // files among its matches (the passes may call from several threads at once).
  void Note(const std::string& name, const std::vector<Dir_Entry>* matches = nullptr);
  // Notes a full path as it is.
  void Note_Full(std::string full);
  // The full path of name with its ".." settled as far as the file system can.
  std::string Settled_Path(const std::string& name);

  Platform& system_;
  Output_File* page_file_ = nullptr;
  bool noting_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> files_read_;
  std::unordered_set<std::string> seen_;
};

}  // namespace tq
