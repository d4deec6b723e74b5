/*
 * Stands in for the file system in tests, with files kept in a map. An output file gathers its
 * text in memory and touches the map only in Replace; flags on the fake make writes or commits
 * fail on demand. Each output file holds a reference to its fake, which must outlive it.
 */
#include "support/Fake_Platform.h"

#include <cstring>

#include "Tq_Failure.h"
#include "platform/Memory_File.h"

namespace tq::testing {

namespace {
class Memory_Output_File : public Output_File {
 public:
  Memory_Output_File(Fake_Platform& fake, std::string target)
      : fake_(fake), target_(std::move(target)) {
    ++fake_.temporary_files;
  }
  ~Memory_Output_File() override {
    // Replace has already taken a finished file off the count, so only an abandoned one is
    // subtracted here.
    if (!done_) --fake_.temporary_files;
  }
  bool Write(const char* data, size_t count) override {
    // A failure sticks: once set, later writes, Close and Replace fail too, even if the fake's
    // flag is cleared.
    if (fake_.output_writes_fail || target_ == fake_.output_writes_fail_for) failed_ = true;
    if (!failed_) data_.append(data, count);
    return !failed_;
  }
  bool Open(std::string&) override { return true; }
  bool Close(std::string& error) override {
    if (failed_) error = "Cannot write file \"" + target_ + "\".";
    return !failed_;
  }
  bool Replace(std::string& error) override {
    if (done_ || failed_ || fake_.output_commits_fail) {
      error = "Cannot replace file \"" + target_ + "\".";
      return false;
    }
    done_ = true;
    --fake_.temporary_files;
    // The old entry must be copied before its contents are overwritten, and only if Keep_Old was
    // called earlier.
    const auto old = fake_.files.find(target_);
    if (keep_old_ && old != fake_.files.end()) kept_ = old->second;
    fake_.files[target_].contents = data_;
    return true;
  }
  bool Replaces() const override { return true; }
  std::vector<File_Id> Files_Changed() override {
    if (auto id = fake_.File_Identity(target_, false)) return {*id};
    return {};
  }
  void Keep_Old() override { keep_old_ = true; }
  void Drop_Old() override {}
  bool Put_Back(std::string&) override {
    // Before Replace the map is unchanged, so there is nothing to undo.
    if (!done_) return true;
    if (kept_)
      fake_.files[target_] = *kept_;
    else
      fake_.files.erase(target_);
    return true;
  }

 private:
  Fake_Platform& fake_;
  std::string target_, data_;
  bool done_ = false;
  bool failed_ = false;
  bool keep_old_ = false;
  std::optional<Fake_Platform::File> kept_;
};
}  // namespace

std::unique_ptr<Output_File> Fake_Platform::Create_Output_File(const std::string& target,
                                                               std::string&) {
  return std::make_unique<Memory_Output_File>(*this, Full_Path(target));
}

void Fake_Platform::Read_Whole_File(const std::string& name, std::string& out_text) {
  // The name is looked up exactly as given, while output targets go through Full_Path first.
  auto it = files.find(name);
  if (it == files.end() || !it->second.readable || it->second.is_directory)
    throw Tq_Failure("file open error", "Load_From_File", "Cannot open file \"" + name + "\".");
  out_text = it->second.contents;
}

std::unique_ptr<Read_Only_File> Fake_Platform::Open_Read_Only(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end() || !it->second.readable || it->second.is_directory) return nullptr;
  return std::make_unique<Memory_File>(it->second.contents);
}

}  // namespace tq::testing
