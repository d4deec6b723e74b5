/*
 * Implements the platform over a map of file contents held in memory, keyed by normalized absolute
 * names with forward slashes. Folders are not stored: one exists while some file's name lies below
 * it, so a file lookup passes the name through Normal_Name and then asks Find_File or Is_Folder.
 * An output file gathers its bytes in its own buffer; Replace moves them into the map through
 * Put_Output, which also lists the name in written_, and Put_Back undoes both. The current date
 * comes from now_ms_, while Tick_Count reads the steady clock.
 */
#include "platform/Platform_Browser.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "dates/Date_Time.h"
#include "platform/Memory_File.h"
#include "platform/Pe_Version.h"
#include "platform/Wildcard.h"

namespace tq {
namespace {

// An output file: written in full, then put in place in one step; standard output ("-")
// is written as the bytes come.
class Memory_Output_File : public Output_File {
 public:
  Memory_Output_File(Browser_Platform& platform, std::string full_name)
      : platform_(platform), full_name_(std::move(full_name)) {}
  bool Open(std::string&) override { return true; }
  // Bytes for standard output leave at once and cannot be taken back. Bytes for a file wait in
  // data_, so an object dropped before Replace leaves the platform's files untouched.
  bool Write(const char* data, size_t count) override {
    if (full_name_.empty())
      platform_.Write_Stdout(data, count);
    else
      data_.append(data, count);
    return true;
  }
  bool Close(std::string&) override { return true; }
  bool Replace(std::string&) override {
    // placed_ guards against a second call: data_ has been moved out by then and no longer holds
    // the page.
    if (full_name_.empty() || placed_) return true;
    auto old = platform_.Put_Output(full_name_, std::move(data_));
    placed_ = true;
    // Without an earlier Keep_Old the former file is destroyed when old leaves scope, so Keep_Old
    // has to come before Replace.
    if (keep_old_) old_ = std::move(old);
    return true;
  }
  bool Replaces() const override { return !full_name_.empty(); }
  std::vector<File_Id> Files_Changed() override {
    if (full_name_.empty()) return {};
    if (auto id = platform_.File_Identity(full_name_, true)) return {*id};
    return {};
  }
  void Keep_Old() override { keep_old_ = true; }
  bool Put_Back(std::string&) override {
    if (placed_ && keep_old_) platform_.Put_Back(full_name_, std::move(old_));
    placed_ = false;
    return true;
  }
  // No signal ends a run here: what was kept goes with the object.
  void Drop_Old() override {}

 private:
  // Held by reference, so the platform must outlive its output files.
  Browser_Platform& platform_;
  std::string full_name_;  // empty for standard output
  std::string data_;
  bool placed_ = false, keep_old_ = false;
  std::unique_ptr<Browser_Platform::File> old_;  // what stood at the target, when kept
};

bool Has_Wildcards(std::string_view last) { return last.find_first_of("*?") != last.npos; }

}  // namespace

// Gives the key under which files_ holds a name, or "" when ".." follows something that is no
// folder. With current_ "/w", "a\..\b.html" becomes "/w/b.html" if "/w/a" is a folder, else "".
// Find_File and Is_Folder find nothing under "", so a failed name behaves like a missing one.
std::string Browser_Platform::Normal_Name(const std::string& name) const {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] != '/') path = current_ + "/" + path;
  std::string out;
  const std::string_view text = path;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('/', at);
    if (end == text.npos) end = text.size();
    const std::string_view part = text.substr(at, end - at);
    if (part == "..") {
      // As the system does, ".." leads back only from a folder that is there.
      if (!Is_Folder(out.empty() ? "/" : out)) return "";
      // Cuts the last component: "/a/b" becomes "/a", and "/a" becomes the empty text that stands
      // for the root. At the root there is nothing to cut, so ".." stays there.
      out.resize(out.empty() ? 0 : out.find_last_of('/'));
    } else if (!part.empty() && part != ".") {
      (out += '/') += part;
    }
    at = end + 1;
  }
  return out.empty() ? "/" : out;
}

bool Browser_Platform::Is_Folder(const std::string& full_name) const {
  if (full_name.empty()) return false;
  if (full_name == "/") return true;
  const std::string prefix = full_name + "/";
  // The first key not below the prefix starts with it if any key does. The slash at the prefix's
  // end matters: "/a-b" does not make "/a" a folder, but "/a/x" does.
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.starts_with(prefix);
}

void Browser_Platform::Add_File(const std::string& name, std::string contents,
                                int64_t write_seconds) {
  const std::string full = Normal_Name(name);
  // Adding a name again replaces the contents and gives the file a new number, so its File_Id
  // changes.
  if (!full.empty()) files_[full] = File{std::move(contents), write_seconds, next_number_++};
}

std::unique_ptr<Browser_Platform::File> Browser_Platform::Put_Output(const std::string& full_name,
                                                                     std::string contents) {
  // The former file is moved out before its entry is overwritten, number and write time included,
  // so that Put_Back can restore the same File_Id.
  std::unique_ptr<File> old;
  if (auto it = files_.find(full_name); it != files_.end())
    old = std::make_unique<File>(std::move(it->second));
  files_[full_name] = File{std::move(contents), now_ms_ / 1000, next_number_++};
  written_.push_back(full_name);
  return old;
}

void Browser_Platform::Put_Back(const std::string& full_name, std::unique_ptr<File> old) {
  // A null old means that nothing stood at the target, so the new entry is removed. A folder that
  // existed through this file alone goes with it.
  if (old)
    files_[full_name] = std::move(*old);
  else
    files_.erase(full_name);
  // Takes out the latest mention of the name, leaving earlier ones: {a, b, a} becomes {a, b}. A
  // reverse iterator's base lies one element past it, hence the std::next before base.
  const auto last = std::find(written_.rbegin(), written_.rend(), full_name);
  if (last != written_.rend()) written_.erase(std::next(last).base());
}

const Browser_Platform::File* Browser_Platform::Find_File(const std::string& full_name) const {
  auto it = files_.find(full_name);
  return it == files_.end() ? nullptr : &it->second;
}

// Unlike Normal_Name this leaves "." and ".." in place and checks nothing: in "/w", "a/../b" gives
// "/w/a/../b".
std::string Browser_Platform::Full_Path(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path[0] == '/') return path;
  return (current_ == "/" ? current_ : current_ + "/") + path;
}

std::optional<std::string> Browser_Platform::Real_Path(const std::string& name) {
  const std::string full = Normal_Name(name);
  if (files_.count(full) != 0 || Is_Folder(full)) return full;
  return std::nullopt;
}

// A file's number is its own; a folder's comes from its name (there are no links to follow).
std::optional<File_Id> Browser_Platform::File_Identity(const std::string& name, bool) {
  const std::string full = Normal_Name(name);
  // Files and folders get different device numbers, so a folder's hash can never be taken for a
  // file's number.
  if (const File* file = Find_File(full)) return File_Id{1, file->number};
  if (Is_Folder(full)) return File_Id{2, std::hash<std::string>()(full)};
  return std::nullopt;
}

bool Browser_Platform::Set_Current_Directory(const std::string& dir) {
  // The folder is checked before current_ is assigned, so a failed call leaves the current
  // directory as it was. What is stored is normalized, with no trailing slash except for the root
  // itself.
  const std::string full = Normal_Name(dir);
  if (!Is_Folder(full)) return false;
  current_ = full;
  return true;
}

Local_Time Browser_Platform::Time_Of(int64_t seconds) const {
  // Integer division rounds toward zero, so negative times are shifted first to round down. For -1
  // this gives day -1 and a rest of 86399, that is 23:59:59; plain division would give day 0 and a
  // negative time of day.
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t rest = seconds - days * 86400;
  Local_Time t;
  Civil_From_Days(days, t);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

std::vector<Dir_Entry> Browser_Platform::Find_Entries(const std::string& name, size_t max_entries) {
  std::vector<Dir_Entry> found;
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (max_entries == 0 || path.empty()) return found;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // The facts of one name of a folder; false when nothing has it.
  auto facts = [&](const std::string& entry_path, const std::string& entry_name) {
    const std::string full = Normal_Name(entry_path);
    Dir_Entry e;
    e.name = entry_name;
    // Normal_Name drops a trailing slash, so the original path is tested too: "a.txt/" must not
    // match the file "a.txt".
    if (const File* file = Find_File(full); file != nullptr && !entry_path.ends_with('/')) {
      e.is_regular_file = true;
      e.size = file->contents.size();
      e.write_time = Time_Of(file->write_seconds);
    } else if (Is_Folder(full)) {
      e.is_directory = true;
      // A folder has no stored time of its own, so it reports the platform's current one.
      e.write_time = Time_Of(now_ms_ / 1000);
    } else {
      return false;
    }
    e.write_time.second &= ~1;  // the file times keep two-second steps
    found.push_back(e);
    return true;
  };
  if (!Has_Wildcards(last)) {
    facts(path, last);
    return found;
  }
  const std::string full_folder = Normal_Name(folder.empty() ? "." : folder);
  if (!Is_Folder(full_folder)) return found;
  // The folder's own entries: its files and its folders, each once, and "." and "..".
  Folder_Matches matches(last);
  matches.Offer(".");
  matches.Offer("..");
  // The root already ends in a slash; adding another would give "//", which no key starts with.
  const std::string prefix = full_folder == "/" ? "/" : full_folder + "/";
  std::string previous;
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix);
       ++it) {
    const std::string_view rest = std::string_view(it->first).substr(prefix.size());
    const std::string child(rest.substr(0, rest.find('/')));
    // The map is ordered, so files below one child folder stand together, and comparing with the
    // previous name is enough: "/w/a/x" and "/w/a/y" offer "a" once.
    if (child == previous) continue;
    previous = child;
    matches.Offer(child);
  }
  // The limit counts entries whose facts were found, not names tried. Since found grows inside
  // facts, the size is tested again before each further name is taken.
  for (std::string n; found.size() < max_entries && matches.Next(n);) facts(folder + n, n);
  return found;
}

void Browser_Platform::Read_Whole_File(const std::string& name, std::string& out) {
  const std::string full = Normal_Name(name);
  const File* file = Find_File(full);
  if (file == nullptr || name.ends_with('/') || name.ends_with('\\')) {
    throw Tq_Failure("file open error", "Load_From_File",
                     "Cannot open file \"" + name + "\". " +
                         (Is_Folder(full) ? "Is a directory." : "No such file or directory."));
  }
  // Checked before the copy, so out is left alone when the file is refused. A file of exactly the
  // limit still passes.
  if (file->contents.size() > kMax_Page_Bytes)
    throw Tq_Failure("page too large", "Load_From_File",
                     "The file \"" + name + "\" is larger than 1 GiB.");
  out = file->contents;
}

bool Browser_Platform::Read_Existing_File(const std::string& name, std::string& out) {
  const std::string full = Normal_Name(name);
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is tested.
  if (Has_Wildcards(path.substr(path.find_last_of('/') + 1))) {
    auto entries = Find_Entries(name, 1);
    if (entries.empty() || !entries[0].is_regular_file) return false;
  } else if (Find_File(full) == nullptr || path.ends_with('/')) {
    return false;
  }
  Read_Whole_File(name, out);
  return true;
}

std::unique_ptr<Read_Only_File> Browser_Platform::Open_Read_Only(const std::string& name) {
  const File* file = Find_File(Normal_Name(name));
  if (file == nullptr) return nullptr;
  return std::make_unique<Memory_File>(file->contents);
}

// A name that is no file and a file without a version resource both give nullopt; the caller
// cannot tell them apart here.
std::optional<std::string> Browser_Platform::Version_Block(const std::string& name) {
  auto file = Open_Read_Only(name);
  if (!file) return std::nullopt;
  return Read_Pe_Version_Block(*file);
}

std::optional<std::string> Browser_Platform::Version_Query(std::string_view block,
                                                           std::string_view path, Text_Form form) {
  return Query_Version_Block(block, path, form);
}

Local_Time Browser_Platform::Local_Now() {
  // Brings the remainder into 0 to 999 for times before zero as well: -1 gives 999, and the
  // seconds below become (-1 - 999) / 1000 = -1, a whole second that Time_Of can split.
  const int64_t ms = now_ms_ >= 0 ? now_ms_ % 1000 : (now_ms_ % 1000 + 1000) % 1000;
  Local_Time t = Time_Of((now_ms_ - ms) / 1000);
  t.millisecond = static_cast<int>(ms);
  return t;
}

Zone_Info Browser_Platform::Current_Zone() {
  Zone_Info z;
  // The default result is Failed, so it must be set. The biases stay 0, which makes local time
  // equal to UTC.
  z.result = Zone_Info::Standard;
  return z;
}

uint32_t Browser_Platform::Tick_Count() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast to 32 bits gives the wrap modulo 2^32, so callers should compare ticks by unsigned
  // difference.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string Browser_Platform::Format_Short_Date(const Local_Time& d) {
  // Keeps the two digits in 0 to 99 for negative years too: 2007 gives 7, written "07", and -1
  // gives 99.
  const int yy = ((d.year % 100) + 100) % 100;
  return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
         static_cast<char>('0' + yy / 10) + static_cast<char>('0' + yy % 10);
}

std::optional<std::string> Browser_Platform::Environment_Variable(const std::string& name) {
  auto it = environment_.find(name);
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<Output_File> Browser_Platform::Create_Output_File(const std::string& target,
                                                                  std::string& error) {
  // The empty name is what marks standard output inside Memory_Output_File; file targets below
  // always pass a nonempty one.
  if (target == "-" || target == "/dev/stdout")
    return std::make_unique<Memory_Output_File>(*this, "");
  std::string path = target;
  std::replace(path.begin(), path.end(), '\\', '/');
  const size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string full = Normal_Name(path);
  // An empty base means a trailing slash, which Normal_Name would drop, so "out/" has to be
  // refused from the text rather than from the normalized name.
  if (base.empty() || base == "." || base == ".." || Is_Folder(full)) {
    error = "Cannot write file \"" + target + "\". Is a directory.";
    return nullptr;
  }
  // The parent must already be a folder, so "out/page.html" fails until some file lies below
  // "out". The slash is kept in the substring because for "/x" the parent would otherwise be "",
  // which Normal_Name takes as the current directory.
  if (full.empty() ||
      !Is_Folder(Normal_Name(slash == std::string::npos ? "." : path.substr(0, slash + 1)))) {
    error = "Cannot create a file beside \"" + target + "\". No such file or directory.";
    return nullptr;
  }
  // The normalized name is fixed here, so a later Set_Current_Directory does not move the output.
  return std::make_unique<Memory_Output_File>(*this, full);
}

}  // namespace tq
