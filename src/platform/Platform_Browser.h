// The platform of a page in a browser: the files the page holds live in memory, each with its
// time; the clock is what the page says it is, the zone UTC, the locale C; the standard streams
// are kept for the page to show. Nothing here reaches an operating system.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Platform.h"

namespace tq {

class Browser_Platform : public Platform {
 public:
  // Every name is a full name below "/", the current folder the folder "/" itself.
  struct File {
    std::string contents;
    int64_t write_seconds = 0;  // seconds since 1970, UTC
    uint64_t number = 0;        // its File_Id's number, new for each file put in place
  };

  // Adds or replaces a file; the folders of its name come into being with it. A name that
  // is relative is taken from the current folder.
  void Add_File(const std::string& name, std::string contents, int64_t write_seconds);
  // The file of a full name, null when there is none.
  const File* Find_File(const std::string& full_name) const;
  // The current moment, in milliseconds since 1970 (UTC).
  void Set_Now(int64_t milliseconds) { now_ms_ = milliseconds; }
  void Set_Environment_Variable(const std::string& name, std::string value) {
    environment_[name] = std::move(value);
  }
  // What the run wrote to standard output and to standard error.
  const std::string& Stdout_Text() const { return stdout_; }
  const std::string& Stderr_Text() const { return stderr_; }
  // Every file by its full name, the ones that output files wrote too.
  const std::map<std::string, File>& Files() const { return files_; }
  // The full names of the files that output files put in place, in the order they came.
  const std::vector<std::string>& Written() const { return written_; }
  // Puts an output file's bytes in place; the file that stood there is given back (null when
  // there was none).
  std::unique_ptr<File> Put_Output(const std::string& full_name, std::string contents);
  // Puts back what stood at full_name before an output file replaced it.
  void Put_Back(const std::string& full_name, std::unique_ptr<File> old);

  std::string Program_Path() override { return "/tq"; }
  std::string Full_Path(const std::string& name) override;
  std::optional<std::string> Real_Path(const std::string& name) override;
  std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) override;
  std::optional<File_Id> Standard_Input_Identity() override { return std::nullopt; }
  bool Set_Current_Directory(const std::string& dir) override;
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override;
  void Read_Whole_File(const std::string& name, std::string& out) override;
  void Read_Standard_Input(std::string& out) override { out.clear(); }
  bool Read_Existing_File(const std::string& name, std::string& out) override;
  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread = 1) override {
    Platform::Run_Parallel(count, work, per_thread);
  }
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override;
  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override;
  Local_Time Local_Now() override;
  Zone_Info Current_Zone() override;
  uint32_t Tick_Count() override;
  const Locale_Settings& Locale() override { return locale_; }
  std::string Format_Short_Date(const Local_Time& date) override;
  void Write_Stdout(const char* data, size_t count) override { stdout_.append(data, count); }
  void Write_Stderr(const char* data, size_t count) override { stderr_.append(data, count); }
  void Beep() override {}
  std::optional<std::string> Environment_Variable(const std::string& name) override;
  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override;
  std::array<uint8_t, 256> Upper_Case_Table() override { return Platform::Upper_Case_Table(); }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    return Platform::Names_Equal(a, b);
  }
  void Name_Key(std::string_view name, std::string& key) override { Platform::Name_Key(name, key); }

 private:
  // The full name of name with "." and ".." taken away and backslashes made slashes; empty
  // when a ".." follows a name that is not a folder.
  std::string Normal_Name(const std::string& name) const;
  bool Is_Folder(const std::string& full_name) const;
  Local_Time Time_Of(int64_t seconds) const;

  std::map<std::string, File> files_;
  std::vector<std::string> written_;
  uint64_t next_number_ = 1;
  std::string current_ = "/";
  std::map<std::string, std::string> environment_;
  int64_t now_ms_ = 0;
  std::string stdout_, stderr_;
  Locale_Settings locale_;
};

}  // namespace tq
