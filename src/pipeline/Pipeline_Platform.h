// A platform that passes every call on to another one and, as a build pipeline asks, sends
// the page to a file instead of standard output and notes every file the run reads.
// Every method of Platform is passed on here, the ones with a body of their own too: a
// method added to Platform needs its line here as well.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Platform.h"

namespace tq {

class Pipeline_Platform : public Platform {
 public:
  explicit Pipeline_Platform(Platform& system) : system_(system) {}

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

  std::string Program_Path() override { return system_.Program_Path(); }
  std::string Full_Path(const std::string& name) override { return system_.Full_Path(name); }
  std::optional<std::string> Real_Path(const std::string& name) override {
    return system_.Real_Path(name);
  }
  bool Set_Current_Directory(const std::string& dir) override {
    return system_.Set_Current_Directory(dir);
  }
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  void Read_Whole_File(const std::string& name, std::string& out) override;
  void Read_Standard_Input(std::string& out) override { system_.Read_Standard_Input(out); }
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread) override {
    system_.Run_Parallel(count, work, per_thread);
  }
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override;
  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override {
    return system_.Version_Query(block, path, form);
  }
  Local_Time Local_Now() override { return system_.Local_Now(); }
  Zone_Info Current_Zone() override { return system_.Current_Zone(); }
  uint32_t Tick_Count() override { return system_.Tick_Count(); }
  const Locale_Settings& Locale() override { return system_.Locale(); }
  std::string Format_Short_Date(const Local_Time& date) override {
    return system_.Format_Short_Date(date);
  }
  void Write_Stdout(const char* data, size_t count) override;
  void Write_Stderr(const char* data, size_t count) override { system_.Write_Stderr(data, count); }
  void Beep() override { system_.Beep(); }
  std::optional<std::string> Environment_Variable(const std::string& name) override {
    return system_.Environment_Variable(name);
  }
  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override {
    return system_.Create_Output_File(target, error);
  }
  std::array<uint8_t, 256> Upper_Case_Table() override { return system_.Upper_Case_Table(); }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    return system_.Names_Equal(a, b);
  }
  void Name_Key(std::string_view name, std::string& key) override { system_.Name_Key(name, key); }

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
