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
  // From now on every file that is read or asked about and exists is noted.
  void Note_Files_Read() { noting_ = true; }
  // The full paths of the files noted, each once, in the order they were first met (which
  // for files read on several threads at once is any order).
  std::vector<std::string> Files_Read() const;

  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  void Read_Whole_File(const std::string& name, std::string& out) override;
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override;
  void Write_Stdout(const char* data, size_t count) override;

 private:
  // Notes the file name, taken from the current directory (the passes may call from
  // several threads at once).
  void Note(const std::string& name);

  Platform& system_;
  Output_File* page_file_ = nullptr;
  bool noting_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> files_read_;
  std::unordered_set<std::string> seen_;
};

}  // namespace tq
