// The Windows platform: the system's own calls for every service, names passed as
// written, writes to the standard handles in binary (bytes as they are, errors ignored).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "platform/Command_Line.h"
#include "platform/Pe_Version.h"
#include "platform/Platform.h"
#include "platform/Thread_Pool.h"

namespace tq {
namespace {

// The system's text for an error code, ended by a full stop and without line break.
std::string Error_Text(DWORD error) {
  char* buffer = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = n > 0 && buffer != nullptr ? std::string(buffer, n) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  if (text.empty()) text = "Error " + std::to_string(error);
  if (text.back() != '.') text += '.';
  return text;
}

Local_Time From_System_Time(const SYSTEMTIME& st) {
  Local_Time t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

// A file time as the local time of that moment (with the daylight offset it had then).
Local_Time Local_Write_Time(const FILETIME& utc) {
  SYSTEMTIME system{}, local{};
  if (!FileTimeToSystemTime(&utc, &system) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &system, &local))
    return Local_Time{};
  Local_Time t = From_System_Time(local);
  t.millisecond = 0;
  t.second &= ~1;  // the file times keep two-second steps
  return t;
}

Dir_Entry Entry_From_Find(const WIN32_FIND_DATAA& data) {
  Dir_Entry e;
  e.name = data.cFileName;
  e.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e.is_regular_file = !e.is_directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  e.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  e.write_time = Local_Write_Time(data.ftLastWriteTime);
  return e;
}

// UTF-8 text as UTF-16; a byte that starts no character becomes U+FFFD.
std::wstring Widen_Utf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// count UTF-16 units as UTF-8; the system makes an unpaired surrogate U+FFFD.
std::string Utf8_Of(const wchar_t* units, size_t count) {
  if (count == 0) return std::string();
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(count), text.data(), n, nullptr,
                        nullptr);
  return text;
}

class Win32_File : public Read_Only_File {
 public:
  Win32_File(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~Win32_File() override { CloseHandle(file_); }
  uint64_t Size() const override { return size_; }
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD want = static_cast<DWORD>(std::min<size_t>(count, DWORD{1} << 30));
      DWORD got = 0;
      if (!ReadFile(file_, p, want, &got, &at) || got == 0) return false;
      p += got;
      offset += got;
      count -= got;
    }
    return true;
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

HANDLE Open_For_Reading(const std::string& name) {
  // Others may read the file while it is open, but not write it.
  return CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

[[noreturn]] void Throw_Too_Large(const std::string& name) {
  throw Tq_Failure("page too large", "Load_From_File",
                   "The file \"" + name + "\" is larger than 1 GiB.");
}

// Reads the whole of an open file into out and closes it; throws when reading fails.
void Read_Open_File(HANDLE file, const std::string& name, std::string& out) {
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  out.clear();
  LARGE_INTEGER size{};
  const bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
  if (disk && static_cast<uint64_t>(size.QuadPart) > kMax_Page_Bytes) Throw_Too_Large(name);
  // One read more than the size sees the end at once for a file that did not grow.
  size_t chunk = disk ? static_cast<size_t>(size.QuadPart) + 1 : (size_t{1} << 16);
  for (;;) {
    const size_t at = out.size();
    out.resize(at + chunk);
    DWORD got = 0;
    if (!ReadFile(file, out.data() + at, static_cast<DWORD>(chunk), &got, nullptr)) {
      const DWORD error = GetLastError();
      out.resize(at);
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      out.clear();
      throw Tq_Failure("file read error", "Load_From_File",
                       "Cannot read file \"" + name + "\". " + Error_Text(error));
    }
    out.resize(at + got);
    if (out.size() > kMax_Page_Bytes) {
      out.clear();
      Throw_Too_Large(name);
    }
    if (got == 0 || (disk && got < chunk)) break;
    chunk = size_t{1} << 20;
  }
  if (!disk && out.capacity() - out.size() > out.size() / 4 + 4096) out.shrink_to_fit();
}

void Write_All(DWORD which, const char* data, size_t count) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (count > 0) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, DWORD{1} << 30));
    DWORD done = 0;
    if (!WriteFile(handle, data, want, &done, nullptr) || done == 0) return;  // errors are ignored
    data += done;
    count -= done;
  }
}

// One setting of the thread's locale as text; empty when it cannot be read.
std::string Locale_Text(LCID locale, LCTYPE item) {
  char buffer[128];
  const int n = GetLocaleInfoA(locale, item, buffer, sizeof buffer);
  return n > 1 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

// A date written by a short-date picture: d, dd, M, MM, y, yy, yyyy and quoted text; "/"
// stands for the date separator. For the dates the system's formatting does not take.
std::string Format_Picture_Date(const std::string& picture, const std::string& separator,
                                const Local_Time& d) {
  std::string out;
  auto number = [&](int value, size_t digits) {
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    out += text;
  };
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == '\'') {
      const size_t end = picture.find('\'', i + 1);
      out += picture.substr(i + 1, (end == std::string::npos ? picture.size() : end) - i - 1);
      i = end == std::string::npos ? picture.size() : end + 1;
      continue;
    }
    if (c == 'd' && run <= 2)
      number(d.day, run);
    else if (c == 'M' && run <= 2)
      number(d.month, run);
    else if (c == 'y')
      run <= 2 ? number(((d.year % 100) + 100) % 100, run == 1 ? 1 : 2) : number(d.year, run);
    else if (c == '/')
      for (size_t k = 0; k < run; ++k) out += separator;
    else
      out.append(run, c);
    i += run;
  }
  return out;
}

// Whether the system removes the file when its last handle closes, as it does when the
// process ends in any way (also when it is killed).
bool Set_Delete_On_Close(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// Appends count bytes to file unless error holds the error of an earlier write; sets it
// when this one fails.
bool Write_Or_Note(HANDLE file, const char* data, size_t count, DWORD& error) {
  while (count > 0 && error == 0) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, DWORD{1} << 30));
    DWORD done = 0;
    if (!WriteFile(file, data, want, &done, nullptr)) {
      error = GetLastError();
    } else if (done == 0) {
      error = ERROR_DISK_FULL;
    }
    data += done;
    count -= done;
  }
  return error == 0;
}

// The file a handle reaches: the volume's serial number and the file index.
std::optional<File_Id> Id_Of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return File_Id{info.dwVolumeSerialNumber,
                 (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The file name reaches, a link at its end followed when follow_link; a folder too.
std::optional<File_Id> Id_Of_Name(const std::string& name, bool follow_link) {
  const HANDLE file = CreateFileA(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  auto id = Id_Of(file);
  CloseHandle(file);
  return id;
}

// A new file beside its target, moved over it by Replace, removed otherwise: it is marked
// to go when its handle closes until Close keeps it, so that not even a killed run leaves
// it behind.
class Win32_Output_File : public Output_File {
 public:
  // target is the full name; shown is the name as given, for messages.
  Win32_Output_File(HANDLE file, std::string temp, std::string target, std::string shown)
      : file_(file), temp_(std::move(temp)), target_(std::move(target)), shown_(std::move(shown)) {}
  ~Win32_Output_File() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!replaced_) DeleteFileA(temp_.c_str());
    if (!kept_.empty()) DeleteFileA(kept_.c_str());
  }
  bool Open(std::string&) override { return true; }
  bool Write(const char* data, size_t count) override {
    return Write_Or_Note(file_, data, count, error_);
  }
  bool Close(std::string& error) override {
    if (file_ != INVALID_HANDLE_VALUE && error_ == 0 && !Set_Delete_On_Close(file_, false))
      error_ = GetLastError();
    if (file_ != INVALID_HANDLE_VALUE && !CloseHandle(file_) && error_ == 0)
      error_ = GetLastError();
    file_ = INVALID_HANDLE_VALUE;
    if (error_ != 0) {
      error = "Cannot write file \"" + shown_ + "\". " + Error_Text(error_);
      return false;
    }
    return true;
  }
  bool Replace(std::string& error) override {
    if (!Close(error)) return false;
    // An existing file is replaced keeping its security settings, creation time and short
    // name; a new one, or a link (replaced itself, never followed), is moved there.
    const DWORD attributes = GetFileAttributesA(target_.c_str());
    const bool existing_file =
        attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    // What stands there keeps a second name, which Put_Back moves back.
    if (keep_old_ && attributes != INVALID_FILE_ATTRIBUTES) {
      keep_error_ = ERROR_ALREADY_EXISTS;
      const std::string kept = temp_ + "-old";
      if (CreateHardLinkA(kept.c_str(), target_.c_str(), nullptr)) {
        kept_ = kept;
        keep_error_ = 0;
      } else {
        keep_error_ = GetLastError();
      }
    }
    if (!(existing_file &&
          ReplaceFileA(target_.c_str(), temp_.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) &&
        !MoveFileExA(temp_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = "Cannot replace file \"" + shown_ + "\". " + Error_Text(GetLastError());
      return false;
    }
    replaced_ = true;
    return true;
  }
  bool Replaces() const override { return true; }
  std::vector<File_Id> Files_Changed() override {
    std::vector<File_Id> ids;
    for (const bool follow : {false, true})
      if (auto id = Id_Of_Name(target_, follow))
        if (ids.empty() || !(ids[0] == *id)) ids.push_back(*id);
    return ids;
  }
  void Keep_Old() override { keep_old_ = true; }
  void Drop_Old() override {}
  bool Put_Back(std::string& error) override {
    if (!replaced_) return true;
    DWORD failed = keep_error_;
    if (failed == 0 &&
        !(kept_.empty() ? DeleteFileA(target_.c_str())
                        : MoveFileExA(kept_.c_str(), target_.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)))
      failed = GetLastError();
    if (failed != 0) {
      error = "Cannot put back file \"" + shown_ + "\". " + Error_Text(failed);
      return false;
    }
    kept_.clear();
    replaced_ = false;
    return true;
  }

 private:
  HANDLE file_;
  std::string temp_, target_, shown_;
  DWORD error_ = 0;  // the first error of a write or of closing
  bool replaced_ = false;
  bool keep_old_ = false;
  std::string kept_;      // the second name of what stood at the target, or empty
  DWORD keep_error_ = 0;  // why nothing was kept where something stood
};

// Standard input and output that the process was started without (see
// Open_Missing_Standard_Handles).
bool g_input_closed = false;   // reading standard input then fails, as for any program
bool g_output_closed = false;  // so does writing the page to standard output with -o -

// Standard output, or a device (NUL, CON, a named pipe), written directly; a write error
// may leave part of what was written there.
class Win32_Direct_File : public Output_File {
 public:
  // device: the full name opened by Open; empty for standard output.
  Win32_Direct_File(std::string device, std::string shown)
      : device_(std::move(device)), shown_(std::move(shown)) {}
  ~Win32_Direct_File() override {
    if (owned_) CloseHandle(file_);
  }
  bool Open(std::string& error) override {
    if (file_ != INVALID_HANDLE_VALUE) return true;
    if (device_.empty()) {
      file_ = g_output_closed ? (SetLastError(ERROR_INVALID_HANDLE), INVALID_HANDLE_VALUE)
                              : GetStdHandle(STD_OUTPUT_HANDLE);
    } else {
      file_ = CreateFileA(device_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      owned_ = file_ != INVALID_HANDLE_VALUE;
    }
    if (file_ == nullptr || file_ == INVALID_HANDLE_VALUE) {
      error = "Cannot open file \"" + shown_ + "\". " + Error_Text(GetLastError());
      file_ = INVALID_HANDLE_VALUE;
      return false;
    }
    return true;
  }
  bool Write(const char* data, size_t count) override {
    return Write_Or_Note(file_, data, count, error_);
  }
  bool Close(std::string& error) override {
    if (owned_ && !CloseHandle(file_) && error_ == 0) error_ = GetLastError();
    owned_ = false;
    if (error_ != 0) {
      error = "Cannot write file \"" + shown_ + "\". " + Error_Text(error_);
      return false;
    }
    return true;
  }
  bool Replace(std::string& error) override { return Close(error); }
  bool Replaces() const override { return false; }
  // A disk file only (standard output sent to one): a console may be read and written.
  std::vector<File_Id> Files_Changed() override {
    if (!device_.empty()) return {};
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        GetFileType(output) != FILE_TYPE_DISK)
      return {};
    if (auto id = Id_Of(output)) return {*id};
    return {};
  }
  void Keep_Old() override {}
  void Drop_Old() override {}
  bool Put_Back(std::string&) override { return true; }

 private:
  std::string device_, shown_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool owned_ = false;  // file_ was opened here
  DWORD error_ = 0;     // the first error of a write or of closing
};

// Standard input, output and error that the process was started without are opened on the
// null device, as on POSIX systems: writes to them then go nowhere, without failing.

void Open_Missing_Standard_Handles() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    if (which == STD_INPUT_HANDLE) g_input_closed = true;
    if (which == STD_OUTPUT_HANDLE) g_output_closed = true;
    const HANDLE null = CreateFileA("NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(which, null);
  }
}

Thread_Pool& Work_Threads() {
  static Thread_Pool pool;
  return pool;
}

class Win32_Platform : public Platform {
 public:
  Win32_Platform() {
    Open_Missing_Standard_Handles();
    const LCID locale = GetThreadLocale();
    const std::string decimal = Locale_Text(locale, LOCALE_SDECIMAL);
    const std::string thousands = Locale_Text(locale, LOCALE_STHOUSAND);
    const std::string time = Locale_Text(locale, LOCALE_STIME);
    if (decimal.size() == 1) locale_.decimal_separator = decimal[0];
    if (thousands.size() == 1) locale_.thousands_separator = thousands[0];
    if (time.size() == 1) locale_.time_separator = time[0];
    date_format_ = Locale_Text(locale, LOCALE_SSHORTDATE);
    if (std::string separator = Locale_Text(locale, LOCALE_SDATE); !separator.empty())
      date_separator_ = std::move(separator);
    locale_id_ = locale;
  }

  std::string Program_Path() override {
    std::string path(MAX_PATH, '\0');
    for (;;) {
      const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return "tq.exe";
      if (n < path.size()) {
        path.resize(n);
        return path;
      }
      path.resize(path.size() * 2);
    }
  }

  std::string Full_Path(const std::string& name) override {
    std::string full(MAX_PATH, '\0');
    DWORD n = GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
      full.resize(n);
      n = GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0 || n >= full.size()) return name;
    full.resize(n);
    return full;
  }

  // The system settles ".." by the text of the name before it looks at the disk, so the
  // full path is already the name it opens.
  std::optional<std::string> Real_Path(const std::string& name) override {
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    }
    return Full_Path(name);
  }

  std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) override {
    return Id_Of_Name(name, follow_link);
  }
  std::optional<File_Id> Standard_Input_Identity() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (g_input_closed || input == nullptr || input == INVALID_HANDLE_VALUE ||
        GetFileType(input) != FILE_TYPE_DISK)
      return std::nullopt;
    return Id_Of(input);
  }

  bool Set_Current_Directory(const std::string& dir) override {
    return SetCurrentDirectoryA(dir.c_str()) != 0;
  }

  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override {
    // The entries in the order the system reports them: the first is "the first entry".
    std::vector<Dir_Entry> found;
    if (max_entries == 0 || name.empty()) return found;
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(name.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do found.push_back(Entry_From_Find(data));
    while (found.size() < max_entries && FindNextFileA(search, &data));
    FindClose(search);
    return found;
  }

  void Read_Whole_File(const std::string& name, std::string& out) override {
    const HANDLE file = Open_For_Reading(name);
    if (file == INVALID_HANDLE_VALUE)
      throw Tq_Failure("file open error", "Load_From_File",
                       "Cannot open file \"" + name + "\". " + Error_Text(GetLastError()));
    Read_Open_File(file, name, out);
  }

  void Read_Standard_Input(std::string& out) override {
    // Reading closes the handle it is given: standard input itself stays open.
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (g_input_closed) SetLastError(ERROR_INVALID_HANDLE);
    if (g_input_closed || input == nullptr || input == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
      throw Tq_Failure("file open error", "Load_From_File",
                       "Cannot read standard input. " + Error_Text(GetLastError()));
    Read_Open_File(copy, "-", out);
  }

  bool Read_Existing_File(const std::string& name, std::string& out) override {
    if (!name.empty() && name.find_first_of("*?") == std::string::npos) {
      // Opening first saves the search, which lists the whole folder (wine does so for
      // every name); a name that opens as something other than a disk file, such as a
      // device, is left to the search like every wildcard.
      const HANDLE file = Open_For_Reading(name);
      if (file != INVALID_HANDLE_VALUE) {
        if (GetFileType(file) == FILE_TYPE_DISK) {
          Read_Open_File(file, name, out);
          return true;
        }
        CloseHandle(file);
      } else {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
          return false;
        throw Tq_Failure("file open error", "Load_From_File",
                         "Cannot open file \"" + name + "\". " + Error_Text(error));
      }
    }
    const auto entries = Find_Entries(name, 1);
    if (entries.empty() || !entries[0].is_regular_file) return false;
    Read_Whole_File(name, out);
    return true;
  }

  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread) override {
    const size_t threads = std::min<size_t>(
        {count / std::max<size_t>(per_thread, 1), std::thread::hardware_concurrency(), 8});
    Work_Threads().Run(count, work, threads);
  }

  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override {
    const HANDLE file = Open_For_Reading(name);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
      CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<Win32_File>(file, static_cast<uint64_t>(size.QuadPart));
  }

  std::optional<std::string> Version_Block(const std::string& name) override {
    // The last block is kept while its file keeps its full name, size and write time: a
    // page may ask for the strings of one file thousands of times, and the system loads
    // the whole file for each.
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    const std::string full = Full_Path(name);
    const bool known = GetFileAttributesExA(full.c_str(), GetFileExInfoStandard, &facts) != 0;
    std::lock_guard<std::mutex> lock(version_mutex_);
    if (known && version_cached_ && full == version_name_ &&
        std::memcmp(&facts, &version_facts_, sizeof facts) == 0)
      return version_block_;
    version_cached_ = false;
    // The whole buffer the system fills: its tail is where the 8-bit answers go.
    std::optional<std::string> block;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(name.c_str(), &ignored);
    if (size != 0) {
      block.emplace(size, '\0');
      if (!GetFileVersionInfoA(name.c_str(), 0, size, block->data())) block.reset();
    }
    if (known) {
      version_cached_ = true;
      version_name_ = full;
      version_facts_ = facts;
      version_block_ = block;
    }
    return block;
  }

  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override {
    // The query writes into the block and wants it aligned: it works on a copy.
    std::vector<uint32_t> copy((block.size() + 3) / 4 + 1, 0);
    std::memcpy(copy.data(), block.data(), block.size());
    const std::string query(path);
    void* value = nullptr;
    UINT length = 0;
    const bool wide = form == Text_Form::kUtf8;
    // The wide query leaves a string as the block holds it, UTF-16, its length in units.
    if (wide ? !VerQueryValueW(copy.data(), Widen_Utf8(query).c_str(), &value, &length)
             : !VerQueryValueA(copy.data(), query.c_str(), &value, &length))
      return std::nullopt;
    if (value == nullptr || length == 0) return std::string();
    // The system hands on the length the node reports, which may pass the end of the block:
    // the answer is cut at the end of the copy.
    const char* bytes = static_cast<const char*>(value);
    const char* copy_begin = reinterpret_cast<const char*>(copy.data());
    const char* copy_end = copy_begin + copy.size() * sizeof(uint32_t);
    if (bytes < copy_begin || bytes >= copy_end) return std::string();
    // The node tells the value's type (wType 0: binary, its length in bytes whichever query
    // asked, and its bytes as they are) and where the node ends, which no answer passes.
    const size_t at = static_cast<size_t>(bytes - copy_begin);
    const auto facts = Version_Value_At(block, at);
    const bool binary = facts ? !facts->is_text : query == "\\";
    const size_t end = facts ? facts->end : static_cast<size_t>(copy_end - copy_begin);
    size_t n = std::min<size_t>(size_t{length} * (wide && !binary ? 2 : 1), end - at);
    if (binary) return std::string(bytes, n);
    if (wide) {
      const auto* units = reinterpret_cast<const wchar_t*>(bytes);
      return Utf8_Of(units, static_cast<size_t>(std::find(units, units + n / 2, L'\0') - units));
    }
    n = static_cast<size_t>(std::find(bytes, bytes + n, '\0') - bytes);
    return std::string(bytes, n);
  }

  Local_Time Local_Now() override {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return From_System_Time(st);
  }

  Zone_Info Current_Zone() override {
    TIME_ZONE_INFORMATION info{};
    Zone_Info z;
    switch (GetTimeZoneInformation(&info)) {
      case TIME_ZONE_ID_DAYLIGHT: z.result = Zone_Info::Daylight; break;
      case TIME_ZONE_ID_STANDARD: z.result = Zone_Info::Standard; break;
      // A zone without daylight saving: its bias is valid all the same.
      case TIME_ZONE_ID_UNKNOWN: z.result = Zone_Info::Standard; break;
      default: return z;
    }
    z.bias = static_cast<int32_t>(info.Bias);
    z.standard_bias = static_cast<int32_t>(info.StandardBias);
    z.daylight_bias = static_cast<int32_t>(info.DaylightBias);
    return z;
  }

  uint32_t Tick_Count() override { return GetTickCount(); }

  const Locale_Settings& Locale() override { return locale_; }

  std::string Format_Short_Date(const Local_Time& d) override {
    if (date_format_.empty()) return Format_Picture_Date("M/d/yy", date_separator_, d);
    if (d.year >= 1601 && d.year <= 30827) {
      SYSTEMTIME st{};
      st.wYear = static_cast<WORD>(d.year);
      st.wMonth = static_cast<WORD>(d.month);
      st.wDay = static_cast<WORD>(d.day);
      char buffer[256];
      const int n = GetDateFormatA(locale_id_, 0, &st, date_format_.c_str(), buffer, sizeof buffer);
      if (n > 1) return std::string(buffer, static_cast<size_t>(n - 1));
    }
    return Format_Picture_Date(date_format_, date_separator_, d);
  }

  void Write_Stdout(const char* data, size_t count) override {
    Write_All(STD_OUTPUT_HANDLE, data, count);
  }
  void Write_Stderr(const char* data, size_t count) override {
    Write_All(STD_ERROR_HANDLE, data, count);
  }
  void Beep() override { MessageBeep(0); }

  std::optional<std::string> Environment_Variable(const std::string& name) override {
    std::string value(256, '\0');
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const DWORD n =
          GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < value.size()) {
        value.resize(n);
        return value;
      }
      value.resize(n);  // the size needed, its NUL included
    }
  }

  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override {
    if (target == "-") return std::make_unique<Win32_Direct_File>("", target);
    // The full name: the current directory may change before Replace.
    const std::string full = Full_Path(target);
    // The system's devices (NUL, CON, COM1, \\.\pipe\...) have names in its device space.
    if (full.starts_with("\\\\.\\")) return std::make_unique<Win32_Direct_File>(full, target);
    const size_t slash = full.find_last_of("\\/:");
    const std::string folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    // The move at the end would fail on a folder or on a name the system does not take.
    const DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      error = "Cannot write file \"" + target + "\". It is a folder.";
      return nullptr;
    }
    if (base.size() > 255) {
      error = "Cannot write file \"" + target + "\". " + Error_Text(ERROR_FILENAME_EXCED_RANGE);
      return nullptr;
    }
    // A name that no other run picks: the process number, a count and the tick counter.
    static unsigned count = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string derived = ".tq-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(++count) + "-" +
                                  std::to_string(GetTickCount() % 1000000);
      // A name of the longest length the file system takes leaves room for the rest, and
      // for the "-old" of the name that keeps what stood at the target.
      const size_t keep = std::min(base.size(), size_t{255} - 1 - derived.size() - 4);
      const std::string temp = folder + "." + base.substr(0, keep) + derived;
      const HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        Set_Delete_On_Close(file, true);  // where the system cannot, the destructor removes it
        return std::make_unique<Win32_Output_File>(file, temp, full, target);
      }
      const DWORD failure = GetLastError();
      if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) {
        error = "Cannot create a file beside \"" + target + "\". " + Error_Text(failure);
        return nullptr;
      }
    }
    error = "Cannot create a file beside \"" + target + "\". Every name tried was taken.";
    return nullptr;
  }

  std::array<uint8_t, 256> Upper_Case_Table() override {
    // Each byte on its own, in the ANSI code page under the user's locale; NUL stays.
    std::array<uint8_t, 256> upper{};
    for (int b = 1; b < 256; ++b) {
      char c = static_cast<char>(b);
      upper[b] = CharUpperBuffA(&c, 1) == 1 ? static_cast<uint8_t>(c) : static_cast<uint8_t>(b);
    }
    // ASCII letters keep their rule whatever the system answers: a-z go to A-Z, A-Z stay.
    for (int b = 'A'; b <= 'Z'; ++b) upper[b] = upper[b + 0x20] = static_cast<uint8_t>(b);
    return upper;
  }

  bool Names_Equal(std::string_view a, std::string_view b) override {
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) return false;
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
  }

  void Name_Key(std::string_view name, std::string& key) override {
    // A sort key: the same for every two names the comparison finds equal.
    key.resize(name.size() * 8 + 16);
    const int n =
        name.empty() || name.size() > INT32_MAX / 8
            ? 0
            : LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.data(),
                           static_cast<int>(name.size()), key.data(), static_cast<int>(key.size()));
    if (n <= 0)
      key.assign(name);
    else
      key.resize(static_cast<size_t>(n));
  }

 private:
  Locale_Settings locale_;
  std::string date_format_;
  std::string date_separator_ = std::string(1, '/');
  LCID locale_id_ = LOCALE_USER_DEFAULT;
  std::mutex version_mutex_;  // guards the kept block
  bool version_cached_ = false;
  std::string version_name_;
  WIN32_FILE_ATTRIBUTE_DATA version_facts_{};
  std::optional<std::string> version_block_;
};

}  // namespace

std::unique_ptr<Platform> Make_System_Platform() { return std::make_unique<Win32_Platform>(); }

void Write_Standard_Stream(bool to_stderr, const char* data, size_t count) {
  Write_All(to_stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, data, count);
}

std::vector<std::string> Command_Line_Parameters(int, char**) {
  const char* raw = GetCommandLineA();
  return Split_Command_Line(raw != nullptr ? raw : "");
}

}  // namespace tq
