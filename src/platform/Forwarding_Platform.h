// A platform that passes every call on to another one: the base of a platform that changes a
// few calls and overrides only those. Every method of Platform is pure, so one added there and
// not here leaves this class abstract, and whatever derives from it fails to compile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace tq {

// Layers stack by construction, each the inner one of the next. A call inner_ makes on itself does
// not come back up, so overriding one method here leaves inner_'s other methods as they were.
class Forwarding_Platform : public Platform {
 public:
  // Calls go on to inner, which outlives this platform.
  explicit Forwarding_Platform(Platform& inner) : inner_(inner) {}

  std::string Program_Path() override { return inner_.Program_Path(); }
  std::string Full_Path(const std::string& name) override { return inner_.Full_Path(name); }
  std::optional<std::string> Real_Path(const std::string& name) override {
    return inner_.Real_Path(name);
  }
  // Both values of follow_link matter to callers: Pipeline_Platform compares the two answers to
  // tell a symbolic link from the file it reaches.
  std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) override {
    return inner_.File_Identity(name, follow_link);
  }
  std::optional<File_Id> Standard_Input_Identity() override {
    return inner_.Standard_Input_Identity();
  }
  bool Set_Current_Directory(const std::string& dir) override {
    return inner_.Set_Current_Directory(dir);
  }
  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override {
    return inner_.Find_Entries(name, max_entries);
  }
  void Read_Whole_File(const std::string& name, std::string& out) override {
    inner_.Read_Whole_File(name, out);
  }
  void Read_Standard_Input(std::string& out) override { inner_.Read_Standard_Input(out); }
  bool Read_Existing_File(const std::string& name, std::string& out) override {
    return inner_.Read_Existing_File(name, out);
  }
  // The work may run on several threads and call back into a derived platform, so state such a
  // class changes in its overrides needs a lock. The default of per_thread is taken from the
  // static type of the caller's object, so it must stay equal to the one in Platform.
  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread = 1) override {
    inner_.Run_Parallel(count, work, per_thread);
  }
  // The caller owns the file, and reads through it go straight to that object, not through this
  // layer: an override has to act at the opening.
  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override {
    return inner_.Open_Read_Only(name);
  }
  std::optional<std::string> Version_Block(const std::string& name) override {
    return inner_.Version_Block(name);
  }
  // The default of form follows the same rule as per_thread in Run_Parallel.
  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override {
    return inner_.Version_Query(block, path, form);
  }
  Local_Time Local_Now() override { return inner_.Local_Now(); }
  Zone_Info Current_Zone() override { return inner_.Current_Zone(); }
  uint32_t Tick_Count() override { return inner_.Tick_Count(); }
  // Hands on inner_'s own reference; no copy is kept here.
  const Locale_Settings& Locale() override { return inner_.Locale(); }
  std::string Format_Short_Date(const Local_Time& date) override {
    return inner_.Format_Short_Date(date);
  }
  // Apart from Write_Stderr, so that an override can redirect the page and leave the messages
  // where they go.
  void Write_Stdout(const char* data, size_t count) override { inner_.Write_Stdout(data, count); }
  void Write_Stderr(const char* data, size_t count) override { inner_.Write_Stderr(data, count); }
  void Beep() override { inner_.Beep(); }
  std::optional<std::string> Environment_Variable(const std::string& name) override {
    return inner_.Environment_Variable(name);
  }
  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override {
    return inner_.Create_Output_File(target, error);
  }
  std::array<uint8_t, 256> Upper_Case_Table() override { return inner_.Upper_Case_Table(); }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    return inner_.Names_Equal(a, b);
  }
  void Name_Key(std::string_view name, std::string& key) override { inner_.Name_Key(name, key); }

 protected:
  // Protected so that an override can reach the layer below: calling its own method by plain name
  // instead would enter the override again.
  Platform& inner_;  // where every call goes
};

}  // namespace tq
