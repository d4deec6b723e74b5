// An in-memory Platform for unit tests: clock, zone, locale, files and streams are set by the test.
#pragma once

#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tq::testing {

class Fake_Platform : public Platform {
 public:
  struct File {
    std::string contents;
    Local_Time write_time;
    bool is_directory = false;
    bool readable = true;
  };

  std::string program_path = "/opt/bin/tq";
  std::string current_dir = "/srv/site";
  std::map<std::string, File> files;  // full names as the page writes them
  Local_Time now;
  Zone_Info zone;
  uint32_t ticks = 0;
  uint32_t tick_step = 0;  // added to ticks after every reading
  Locale_Settings locale;
  std::string in;  // standard input
  std::string out, err;
  int beeps = 0;
  int searches = 0;  // calls of Find_Entries

  std::string Program_Path() override { return program_path; }
  std::string Full_Path(const std::string& name) override {
    return !name.empty() && name[0] == '/' ? name : current_dir + "/" + name;
  }
  // Names are taken as they are: a file, or a folder that holds one.
  std::optional<std::string> Real_Path(const std::string& name) override {
    const std::string full = Full_Path(name);
    for (const auto& [file, facts] : files)
      for (const std::string& n : {name, full})
        if (file == n || file.starts_with(n + "/")) return full;
    return std::nullopt;
  }
  // A file's number is its place among the names; there are no links.
  std::optional<File_Id> File_Identity(const std::string& name, bool) override {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return File_Id{1, static_cast<uint64_t>(std::distance(files.begin(), it))};
  }
  std::optional<File_Id> Standard_Input_Identity() override { return std::nullopt; }
  bool Set_Current_Directory(const std::string& dir) override {
    current_dir = dir;
    return true;
  }
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override {
    ++searches;
    std::vector<Dir_Entry> found;
    auto it = files.find(name);
    if (it == files.end() || max_entries == 0) return found;
    Dir_Entry e;
    e.name = name.substr(name.find_last_of('/') + 1);
    e.is_directory = it->second.is_directory;
    e.is_regular_file = !it->second.is_directory;
    e.size = it->second.contents.size();
    e.write_time = it->second.write_time;
    found.push_back(e);
    return found;
  }
  void Read_Whole_File(const std::string& name, std::string& out_text) override;
  void Read_Standard_Input(std::string& out_text) override { out_text = in; }
  bool Read_Existing_File(const std::string& name, std::string& out_text) override {
    auto it = files.find(name);
    if (it == files.end() || it->second.is_directory) return false;
    Read_Whole_File(name, out_text);
    return true;
  }
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override;
  std::optional<std::string> Version_Block(const std::string& name) override {
    auto it = version_blocks.find(name);
    if (it == version_blocks.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override {
    version_forms.push_back(form);
    auto it = version_values.find(std::string(block) + "|" + std::string(path));
    if (it == version_values.end()) return std::nullopt;
    return it->second;
  }
  // Version answers: block per file name, values per "block|path"; the form of each query.
  std::map<std::string, std::string> version_blocks;
  std::map<std::string, std::string> version_values;
  std::vector<Text_Form> version_forms;

  Local_Time Local_Now() override { return now; }
  Zone_Info Current_Zone() override { return zone; }
  uint32_t Tick_Count() override {
    uint32_t t = ticks;
    ticks += tick_step;
    return t;
  }
  const Locale_Settings& Locale() override { return locale; }
  std::string Format_Short_Date(const Local_Time& d) override {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
           std::to_string(d.year % 100 / 10) + std::to_string(d.year % 10);
  }
  void Write_Stdout(const char* data, size_t count) override { out.append(data, count); }
  void Write_Stderr(const char* data, size_t count) override { err.append(data, count); }
  void Beep() override { ++beeps; }

  std::map<std::string, std::string> environment;
  std::optional<std::string> Environment_Variable(const std::string& name) override {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  // Output files write into files[target] when committed; temporary_files counts the
  // ones made and not yet committed or removed.
  int temporary_files = 0;
  bool output_writes_fail = false;     // every Write of an output file fails
  std::string output_writes_fail_for;  // the full name of the one output file whose Writes fail
  bool output_commits_fail = false;    // every Replace fails
  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override;
  // The defaults: work in turn, the Windows-1252 case table.
  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread = 1) override {
    Platform::Run_Parallel(count, work, per_thread);
  }
  std::array<uint8_t, 256> Upper_Case_Table() override { return Platform::Upper_Case_Table(); }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    return Platform::Names_Equal(a, b);
  }
  void Name_Key(std::string_view name, std::string& key) override { Platform::Name_Key(name, key); }
};

}  // namespace tq::testing
