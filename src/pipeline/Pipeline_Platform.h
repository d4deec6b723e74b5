// A platform that passes every call on to another one (Forwarding_Platform) and, as a build
// pipeline asks, sends the page to a file instead of standard output and notes every file the
// run reads: it overrides only the calls that do either.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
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
  // Where name was looked for and not found before it was found in another place (an -I
  // folder): the folder that would hold it, or the nearest one on its way that exists, is
  // noted as a file read, since a file made there changes it. A folder among written (the
  // folders the run writes its outputs into, which change at every run) is left out.
  void Note_Looked_In(const std::string& name);
  void Set_Written_Folders(std::vector<File_Id> written) { written_ = std::move(written); }
  // From now on the file of every name whose contents are read (standard input's too) is
  // noted, the link itself as well where a name is a symbolic link.
  void Note_Files_Opened() { opened_ = true; }
  // The name, as read, of a file noted by Note_Files_Opened that is one of ids; nullopt when
  // none is.
  std::optional<std::string> Opened_Among(const std::vector<File_Id>& ids) const;

  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  void Read_Whole_File(const std::string& name, std::string& out) override;
  void Read_Standard_Input(std::string& out) override;
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override;
  void Write_Stdout(const char* data, size_t count) override;

 private:
  // Notes the name, taken from the current directory, and for a wildcard name the regular
  // files among its matches (the passes may call from several threads at once).
  void Note(const std::string& name, const std::vector<Dir_Entry>* matches = nullptr);
  // Notes the file name reaches (and the link, where name is one), once read.
  void Note_Opened(const std::string& name);
  // Notes a full path as it is.
  void Note_Full(std::string full);
  // The full path of name with its ".." settled as far as the file system can.
  std::string Settled_Path(const std::string& name);

  Platform& system_;
  Output_File* page_file_ = nullptr;
  bool noting_ = false;
  bool opened_ = false;
  std::vector<File_Id> written_;
  mutable std::mutex mutex_;
  std::vector<std::string> files_read_;
  std::unordered_set<std::string> seen_;
  std::vector<std::pair<File_Id, std::string>> files_opened_;
};

}  // namespace tq
