// The POSIX platform: file names with backslashes work, wildcards are matched
// here, the locale is read once, writes ignore their errors.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "platform/Pe_Version.h"
#include "platform/Platform.h"
#include "platform/Thread_Pool.h"
#include "platform/Wildcard.h"
#include "text/String_Fill.h"

namespace tq {
namespace {

// Pages written on Windows name their files with backslashes.
std::string To_Os_Name(const std::string& name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

Local_Time Local_From_Seconds(time_t seconds, int millisecond) {
  struct tm tm_local {};
  if (localtime_r(&seconds, &tm_local) == nullptr) return Local_Time{};
  Local_Time t;
  t.year = tm_local.tm_year + 1900;
  t.month = tm_local.tm_mon + 1;
  t.day = tm_local.tm_mday;
  t.hour = tm_local.tm_hour;
  t.minute = tm_local.tm_min;
  t.second = tm_local.tm_sec > 59 ? 59 : tm_local.tm_sec;
  t.millisecond = millisecond;
  return t;
}

// Facts of path, links followed; a dangling link counts as an entry of its own only when
// it was found by a directory search (any_entry).
bool Entry_From_Stat(const std::string& path, const std::string& entry_name, Dir_Entry& e,
                     bool any_entry = true) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 && (!any_entry || lstat(path.c_str(), &st) != 0)) return false;
  e.name = entry_name;
  e.is_directory = S_ISDIR(st.st_mode);
  e.is_regular_file = S_ISREG(st.st_mode);
  e.size = static_cast<uint64_t>(st.st_size);
  e.write_time = Local_From_Seconds(st.st_mtime, 0);
  e.write_time.second &= ~1;  // the file times keep two-second steps
  return true;
}

std::string Error_Text(int error) {
  std::string text = std::strerror(error);
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

class Posix_File : public Read_Only_File {
 public:
  Posix_File(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~Posix_File() override { close(fd_); }
  uint64_t Size() const override { return size_; }
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
      ssize_t n = pread(fd_, p, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      offset += static_cast<uint64_t>(n);
      count -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

void Write_All(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // write errors are ignored
    data += n;
    count -= static_cast<size_t>(n);
  }
}

bool Has_Wildcards(const std::string& os_name) {
  size_t slash = os_name.find_last_of('/');
  return os_name.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) !=
         std::string::npos;
}

void Hold_Ending_Signals_Here();

// Calls work(i) for every i below count on up to 8 threads of pool, each taking at least
// per_thread of them.
void Run_On_Threads(Thread_Pool& pool, size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread) {
  const size_t shares = count / std::max<size_t>(per_thread, 1);
  // Work for one thread runs here at once: a short run asks nothing about the processors.
  const size_t threads =
      shares < 2 ? 1 : std::min<size_t>({shares, std::thread::hardware_concurrency(), 8});
  pool.Run(count, work, threads);
}

// The threads that share the files of the process, for reading one file in pieces.
Thread_Pool& Shared_File_Threads() {
  static Thread_Pool pool(Hold_Ending_Signals_Here);
  return pool;
}

// The threads for the work the passes share out. Each has a file table of its own: work
// that opens, reads and closes many small files would otherwise spend its time waiting
// for the one table's lock. Such work sees only the files it opened itself.
Thread_Pool& Own_File_Threads() {
  static Thread_Pool pool([] {
    Hold_Ending_Signals_Here();
    // ThreadSanitizer counts files by number across the process, and would take the
    // same number in two tables for a race.
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
    unshare(CLONE_FILES);
#endif
  });
  return pool;
}

enum class Pieces_Read { done, failed, changed };

// Reads the size bytes of a large regular file into out in pieces on several threads: the
// first touch of a page's memory costs more than copying into it, and is shared out too.
// changed: the file is no longer size bytes long; failed: error holds the reason.
Pieces_Read Read_In_Pieces(int fd, size_t size, std::string& out, int& error) {
  constexpr size_t kPiece = size_t{4} << 20;
  const size_t pieces = (size + kPiece - 1) / kPiece;
  std::vector<int> errors(pieces, 0);
  std::atomic<bool> short_read{false};
  Fill_String(out, size, [&](char* bytes) {
    Run_On_Threads(
        Shared_File_Threads(), pieces,
        [&](size_t k) {
          size_t at = k * kPiece;
          const size_t end = std::min(size, at + kPiece);
          while (at < end) {
            const ssize_t n = pread(fd, bytes + at, end - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
              errors[k] = errno;
              return;
            }
            if (n == 0) {
              short_read = true;
              return;
            }
            at += static_cast<size_t>(n);
          }
        },
        1);
  });
  for (int e : errors)
    if (e != 0) {
      error = e;
      out.clear();
      return Pieces_Read::failed;
    }
  char more;
  ssize_t n;
  while ((n = pread(fd, &more, 1, static_cast<off_t>(size))) < 0 && errno == EINTR) {
  }
  if (short_read || n != 0) {
    out.clear();
    return Pieces_Read::changed;
  }
  return Pieces_Read::done;
}

// Reads the whole of an open file into out and closes it; throws when reading fails.
// known holds the file's facts when the caller has them already.
void Read_Open_File(int fd, const std::string& name, std::string& out,
                    const struct stat* known = nullptr) {
  out.clear();
  struct stat st {};
  if (known != nullptr) st = *known;
  size_t expected = 0;
  const bool regular = (known != nullptr || fstat(fd, &st) == 0) && S_ISREG(st.st_mode);
  if (regular) {
    if (static_cast<uint64_t>(st.st_size) > kMax_Page_Bytes) {
      close(fd);
      throw Tq_Failure("page too large", "Load_From_File",
                       "The file \"" + name + "\" is larger than 1 GiB.");
    }
    expected = static_cast<size_t>(st.st_size);
  }
  if (regular && expected >= (size_t{8} << 20)) {
    int error = 0;
    switch (Read_In_Pieces(fd, expected, out, error)) {
      case Pieces_Read::done: close(fd); return;
      case Pieces_Read::failed:
        close(fd);
        throw Tq_Failure("file read error", "Load_From_File",
                         "Cannot read file \"" + name + "\". " + Error_Text(error));
      case Pieces_Read::changed: break;  // read again from the start, as long as it lasts
    }
  }
  // One read more than the size sees the end at once for a file that did not grow.
  size_t chunk = regular ? expected + 1 : (1u << 16);
  for (;;) {
    size_t at = out.size();
    out.resize(at + chunk);
    ssize_t n = read(fd, out.data() + at, chunk);
    if (n < 0 && errno == EINTR) {
      out.resize(at);
      continue;
    }
    if (n < 0) {
      const int error = errno;
      close(fd);
      out.clear();
      throw Tq_Failure("file read error", "Load_From_File",
                       "Cannot read file \"" + name + "\". " + Error_Text(error));
    }
    out.resize(at + static_cast<size_t>(n));
    if (out.size() > kMax_Page_Bytes) {
      close(fd);
      out.clear();
      throw Tq_Failure("page too large", "Load_From_File",
                       "The file \"" + name + "\" is larger than 1 GiB.");
    }
    if (n == 0 || (regular && static_cast<size_t>(n) < chunk)) break;
    chunk = 1u << 20;
  }
  // A pipe's text grows in steps and may leave much unused room behind.
  if (!regular && out.capacity() - out.size() > out.size() / 4 + 4096) out.shrink_to_fit();
  close(fd);
}

// The temporary files that a signal ending the run (an interrupted build) removes: each by
// the folder it was made in, held open, and its name there, in fixed slots, so that the
// handler only reads memory and calls unlinkat. A name there never passes NAME_MAX. A slot
// is filled with the signals held (Ending_Signals_Held), from before its file is made: a
// signal then waits until the handler can find the file. What Keep_Old kept is put back by
// the handler from its file's Replace until the next output takes its place (the page after
// the depfile), so that the two stand both new or both as they were.
constexpr int kTemporary_Slots = 4;
constexpr size_t kTemporary_Name_Size = 256;
char g_temporary_names[kTemporary_Slots][kTemporary_Name_Size];
char g_temporary_targets[kTemporary_Slots][kTemporary_Name_Size];
volatile sig_atomic_t g_temporary_folders[kTemporary_Slots];
volatile sig_atomic_t g_temporary_used[kTemporary_Slots];
// What the handler does with a slot's file.
enum Slot_Use : sig_atomic_t {
  kRemove = 0,       // a temporary file, or a second name given up
  kRename_Back = 1,  // the second name of what stood at the target: renamed back over it
  kRemove_New = 2,   // a new file where nothing stood, removed
  kLeave = 3,        // the new file stands
};
volatile sig_atomic_t g_temporary_put_back[kTemporary_Slots];
constexpr int kEnding_Signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void Remove_Temporaries_And_End(int signal_number) {
  for (int k = 0; k < kTemporary_Slots; ++k) {
    if (g_temporary_used[k] == 0) continue;
    std::atomic_signal_fence(std::memory_order_acquire);  // the slot's name and folder
    const sig_atomic_t use = g_temporary_put_back[k];
    if (use == kRename_Back)
      renameat(g_temporary_folders[k], g_temporary_names[k], g_temporary_folders[k],
               g_temporary_targets[k]);
    else if (use != kLeave)
      unlinkat(g_temporary_folders[k], g_temporary_names[k], 0);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

sigset_t Ending_Signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEnding_Signals) sigaddset(&set, signal_number);
  return set;
}

// The handlers, set up at start: a signal that comes while a file is being made finds them.
// One handler runs at a time. A signal the caller ignores (nohup) stays ignored.
void Set_Ending_Handlers() {
  for (int signal_number : kEnding_Signals) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = Remove_Temporaries_And_End;
    action.sa_mask = Ending_Signals();
    sigaction(signal_number, &action, nullptr);
  }
}

// The kept threads never take SIGINT, SIGTERM or SIGHUP: a signal that comes while the main
// thread holds them (a file made, renamed, its slot filled) waits for it, and is not handled
// on another thread meanwhile.
void Hold_Ending_Signals_Here() {
  const sigset_t ending = Ending_Signals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

// Holds SIGINT, SIGTERM and SIGHUP for its lifetime: one that comes meanwhile is handled
// when it ends.
class Ending_Signals_Held {
 public:
  Ending_Signals_Held() {
    const sigset_t ending = Ending_Signals();
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~Ending_Signals_Held() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  Ending_Signals_Held(const Ending_Signals_Held&) = delete;
  Ending_Signals_Held& operator=(const Ending_Signals_Held&) = delete;

 private:
  sigset_t before_;
};

// Takes a slot for name in folder; -1 when none is free. The caller holds the signals.
int Watch_Temporary(int folder, const std::string& name) {
  if (name.size() >= kTemporary_Name_Size) return -1;
  for (int k = 0; k < kTemporary_Slots; ++k) {
    if (g_temporary_used[k] != 0) continue;
    std::memcpy(g_temporary_names[k], name.c_str(), name.size() + 1);
    g_temporary_folders[k] = folder;
    g_temporary_put_back[k] = kRemove;
    std::atomic_signal_fence(std::memory_order_release);  // name and folder before the mark
    g_temporary_used[k] = 1;
    return k;
  }
  return -1;
}

// An output took its place: what earlier outputs kept is no longer put back by a signal.
// The caller holds the signals.
void Give_Up_Kept_Files() {
  for (int k = 0; k < kTemporary_Slots; ++k) {
    if (g_temporary_used[k] == 0) continue;
    if (g_temporary_put_back[k] == kRename_Back) g_temporary_put_back[k] = kRemove;
    if (g_temporary_put_back[k] == kRemove_New) g_temporary_put_back[k] = kLeave;
  }
}

// Appends count bytes to fd unless error holds the error of an earlier write; sets it when
// this one fails.
bool Write_Or_Note(int fd, const char* data, size_t count, int& error) {
  while (count > 0 && error == 0) {
    const ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return error == 0;
}

// Gives the new file fd the permission bits of the regular file name in folder that it
// replaces, and its owner and group as far as the system lets this process: a bit that
// would then apply to someone else (set-user-ID, set-group-ID, the group's bits) is dropped.
void Keep_Mode_Of(int folder, const char* name, int fd) {
  struct stat old {};
  struct stat mine {};
  if (fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode) ||
      fstat(fd, &mine) != 0)
    return;
  bool owner_kept = old.st_uid == mine.st_uid, group_kept = old.st_gid == mine.st_gid;
  if (!owner_kept || !group_kept) {
    if (fchown(fd, old.st_uid, old.st_gid) == 0)
      owner_kept = group_kept = true;
    else if (!group_kept && fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
      group_kept = true;
  }
  mode_t mode = old.st_mode & 07777;
  if (!owner_kept) mode &= ~S_ISUID;
  if (!group_kept) mode &= ~(S_ISGID | S_IRWXG);
  // A file system without modes keeps the file as it is made; the page is what counts.
  (void)fchmod(fd, mode);
}

File_Id Id_Of(const struct stat& st) {
  return File_Id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string Temporary_Name(const std::string& base, size_t max_size);

// The longest name the system takes in folder that the signal handler's slots hold too.
size_t Max_Name_Size(int folder) {
  const long name_max = fpathconf(folder, _PC_NAME_MAX);
  return name_max > 0 ? std::min<size_t>(static_cast<size_t>(name_max), kTemporary_Name_Size - 1)
                      : kTemporary_Name_Size - 1;
}

// A new file beside its target, renamed over it by Replace, removed otherwise. The target's
// folder is held open, and every call names the files relative to it: the current
// directory may change, and the full name may be longer than the system takes.
class Posix_Temporary_File : public Output_File {
 public:
  // folder: the target's folder, owned; base: the target's name there; shown: the target
  // as given, for messages. The file itself is made by Make.
  Posix_Temporary_File(int folder, std::string base, std::string shown)
      : folder_(folder), base_(std::move(base)), shown_(std::move(shown)) {}
  ~Posix_Temporary_File() override {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty() && !replaced_) unlinkat(folder_, temp_.c_str(), 0);
    Drop_Old();
    if (!kept_.empty()) unlinkat(folder_, kept_.c_str(), 0);
    Unwatch(slot_);
    Unwatch(kept_slot_);
    close(folder_);
  }
  // Makes the file named temp in the folder, and gives 0; else the error, and no file is
  // made. Nothing is allocated, and the signals wait, from before the file is made until
  // the handler knows it.
  int Make(std::string temp) {
    temp_ = std::move(temp);
    const Ending_Signals_Held held;
    fd_ = openat(folder_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      temp_.clear();
      return error;
    }
    slot_ = Watch_Temporary(folder_, temp_);
    return 0;
  }
  bool Open(std::string&) override { return true; }
  bool Write(const char* data, size_t count) override {
    return Write_Or_Note(fd_, data, count, error_);
  }
  bool Close(std::string& error) override {
    if (fd_ >= 0) {
      if (error_ == 0) Keep_Mode_Of(folder_, base_.c_str(), fd_);
      if (close(fd_) != 0 && error_ == 0) error_ = errno;
      fd_ = -1;
    }
    if (error_ != 0) {
      error = "Cannot write file \"" + shown_ + "\". " + Error_Text(error_);
      return false;
    }
    return true;
  }
  bool Replace(std::string& error) override {
    if (fd_ >= 0 && !Close(error)) return false;
    if (error_ != 0) return Close(error);
    if (keep_old_) Keep_What_Stands();
    // From the rename on, until Drop_Old, a signal puts back what stood (or removes the new
    // file where nothing stood), as Put_Back does.
    const Ending_Signals_Held held;
    if (renameat(folder_, temp_.c_str(), folder_, base_.c_str()) != 0) {
      error = "Cannot replace file \"" + shown_ + "\". " + Error_Text(errno);
      return false;
    }
    replaced_ = true;
    Unwatch(slot_);
    Give_Up_Kept_Files();
    if (keep_old_ && keep_error_ == 0) {
      if (kept_.empty()) {
        new_slot_ = Watch_Temporary(folder_, base_);
        if (new_slot_ >= 0) g_temporary_put_back[new_slot_] = kRemove_New;
      } else if (kept_slot_ >= 0 && base_.size() < kTemporary_Name_Size) {
        std::memcpy(g_temporary_targets[kept_slot_], base_.c_str(), base_.size() + 1);
        std::atomic_signal_fence(std::memory_order_release);  // the target before the mark
        g_temporary_put_back[kept_slot_] = kRename_Back;
      }
    }
    return true;
  }
  bool Replaces() const override { return true; }
  std::vector<File_Id> Files_Changed() override {
    std::vector<File_Id> ids;
    struct stat st {};
    if (fstatat(folder_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ids;
    ids.push_back(Id_Of(st));
    if (S_ISLNK(st.st_mode) && fstatat(folder_, base_.c_str(), &st, 0) == 0)
      ids.push_back(Id_Of(st));
    return ids;
  }
  void Keep_Old() override { keep_old_ = true; }
  void Drop_Old() override {
    const Ending_Signals_Held held;
    if (kept_slot_ >= 0) g_temporary_put_back[kept_slot_] = kRemove;
    Unwatch(new_slot_);
  }
  bool Put_Back(std::string& error) override {
    if (!replaced_) return true;
    const Ending_Signals_Held held;
    int failed = keep_error_;
    if (failed == 0 &&
        (kept_.empty() ? unlinkat(folder_, base_.c_str(), 0)
                       : renameat(folder_, kept_.c_str(), folder_, base_.c_str())) != 0)
      failed = errno;
    if (failed != 0) {
      error = "Cannot put back file \"" + shown_ + "\". " + Error_Text(failed);
      return false;
    }
    kept_.clear();
    Unwatch(kept_slot_);
    Unwatch(new_slot_);
    replaced_ = false;
    return true;
  }

 private:
  static void Unwatch(int& slot) {
    if (slot >= 0) g_temporary_used[slot] = 0;
    slot = -1;
  }
  // A second name for what stands at the target (a symbolic link itself, never followed),
  // which Put_Back renames back; keep_error_ says why there is none when something stands.
  void Keep_What_Stands() {
    struct stat st {};
    if (fstatat(folder_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    keep_error_ = EEXIST;
    for (int attempt = 0; attempt < 100 && keep_error_ == EEXIST; ++attempt) {
      std::string name = Temporary_Name(base_, Max_Name_Size(folder_));
      // As for the temporary file: the signals wait until the handler knows the name.
      const Ending_Signals_Held held;
      keep_error_ = linkat(folder_, base_.c_str(), folder_, name.c_str(), 0) == 0 ? 0 : errno;
      if (keep_error_ == 0) {
        kept_slot_ = Watch_Temporary(folder_, name);
        kept_ = std::move(name);
      }
    }
  }

  int folder_;
  int fd_ = -1;
  std::string temp_, base_, shown_;  // temp_ empty: no file made
  int slot_ = -1;                    // the signal handler's slot for temp_, or -1
  int error_ = 0;                    // the first error of a write or of closing
  bool replaced_ = false;
  bool keep_old_ = false;
  std::string kept_;    // the second name of what stood at the target, or empty
  int kept_slot_ = -1;  // the signal handler's slot for kept_, or -1
  int new_slot_ = -1;   // the handler's slot for the new file where nothing stood, or -1
  int keep_error_ = 0;  // why nothing was kept where something stood
};

// A descriptor, a device or a FIFO, written directly; a write error may leave part of what
// was written there.
class Posix_Direct_File : public Output_File {
 public:
  // A descriptor of this process, owned (a copy of the one named).
  Posix_Direct_File(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}
  // The device or FIFO base in folder (owned), opened by Open.
  Posix_Direct_File(int folder, std::string base, std::string shown)
      : folder_(folder), base_(std::move(base)), shown_(std::move(shown)) {}
  ~Posix_Direct_File() override {
    if (fd_ >= 0) close(fd_);
    if (folder_ >= 0) close(folder_);
  }
  bool Open(std::string& error) override {
    if (fd_ >= 0 || folder_ < 0) return true;
    // No O_CREAT and no link followed: the file named is the one met when the run began,
    // and a regular file put there since is not written.
    int fd;
    while ((fd = openat(folder_, base_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC)) <
               0 &&
           errno == EINTR) {
    }
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      close(fd);
      fd = -1;
      errno = EEXIST;
    }
    if (fd < 0) {
      error = "Cannot open file \"" + shown_ + "\". " + Error_Text(errno);
      return false;
    }
    fd_ = fd;
    close(folder_);
    folder_ = -1;
    return true;
  }
  bool Write(const char* data, size_t count) override {
    return Write_Or_Note(fd_, data, count, error_);
  }
  bool Close(std::string& error) override {
    if (fd_ >= 0) {
      if (close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
      fd_ = -1;
    }
    if (error_ != 0) {
      error = "Cannot write file \"" + shown_ + "\". " + Error_Text(error_);
      return false;
    }
    return true;
  }
  bool Replace(std::string& error) override { return Close(error); }
  bool Replaces() const override { return false; }
  // A regular file only: a terminal or a pipe may be read and written by the same run.
  std::vector<File_Id> Files_Changed() override {
    struct stat st {};
    const bool found =
        fd_ >= 0 ? fstat(fd_, &st) == 0 : fstatat(folder_, base_.c_str(), &st, 0) == 0;
    if (!found || !S_ISREG(st.st_mode)) return {};
    return {Id_Of(st)};
  }
  void Keep_Old() override {}
  void Drop_Old() override {}
  bool Put_Back(std::string&) override { return true; }

 private:
  int folder_ = -1;
  int fd_ = -1;
  std::string base_, shown_;
  int error_ = 0;  // the first error of a write or of closing
};

// The descriptor that name stands for: "-" standard output, /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N, also through symbolic links to one of these;
// -1 for any other name.
int Descriptor_Named(std::string name) {
  if (name == "-") return 1;
  for (int hop = 0; hop < 40; ++hop) {
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
      if (!name.starts_with(prefix) || name.size() == prefix.size() ||
          name.size() - prefix.size() > 9)
        continue;
      const std::string digits = name.substr(prefix.size());
      if (digits.find_first_not_of("0123456789") == std::string::npos) return std::stoi(digits);
    }
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlink(name.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return -1;
    link.resize(static_cast<size_t>(n));
    const size_t slash = name.find_last_of('/');
    name = link[0] == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
  }
  return -1;
}

// A folder opened only to name files relative to it (a folder that may not be listed too).
#ifdef O_PATH
constexpr int kFolder_Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolder_Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The folder named (the current directory when empty), from the folder at (AT_FDCWD: the
// current directory); -1 when it cannot be opened.
int Open_Folder(const std::string& folder, int at = AT_FDCWD) {
  int fd;
  while ((fd = openat(at, folder.empty() ? "." : folder.c_str(), kFolder_Flags)) < 0 &&
         errno == EINTR) {
  }
  return fd;
}

// A hidden name beside base that no other run picks: the process number, a count and the
// clock; base is shortened so that the whole fits max_size bytes.
std::string Temporary_Name(const std::string& base, size_t max_size) {
  static unsigned count = 0;
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::string derived = ".tq-" + std::to_string(getpid()) + "-" + std::to_string(++count) +
                              "-" + std::to_string(ts.tv_nsec % 1000000);
  size_t keep = base.size();
  if (1 + keep + derived.size() > max_size) {
    keep = max_size > 1 + derived.size() ? max_size - 1 - derived.size() : 0;
    // Not inside a UTF-8 character: some file systems take only whole ones.
    while (keep > 0 && (static_cast<uint8_t>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string name = ".";
  name.append(base, 0, keep);
  return name + derived;
}

// Which of standard input, output and error were closed when the program started: reading
// or writing one then fails, as for any program, though the null device stands in its place.
bool g_closed_at_start[3] = {false, false, false};

// Standard input, output and error that are closed are opened on the null device, so
// that no file the program opens takes one of their numbers.
void Open_Closed_Standard_Streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_closed_at_start[fd] = true;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

class Posix_Platform : public Platform {
 public:
  Posix_Platform() {
    Open_Closed_Standard_Streams();
    Set_Ending_Handlers();
    // A write past the file size limit, like one into a closed pipe, is a write error: on
    // standard output ignored like every other, in an output file reported.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    setlocale(LC_ALL, "");
    const struct lconv* lc = localeconv();
    if (lc != nullptr) {
      if (lc->decimal_point != nullptr && std::strlen(lc->decimal_point) == 1)
        locale_.decimal_separator = lc->decimal_point[0];
      if (lc->thousands_sep != nullptr && std::strlen(lc->thousands_sep) == 1)
        locale_.thousands_separator = lc->thousands_sep[0];
    }
    const char* t_fmt = nl_langinfo(T_FMT);
    if (t_fmt != nullptr) {
      const char* h = std::strstr(t_fmt, "%H");
      if (h != nullptr && h[2] != '\0' && h[3] == '%' && h[4] == 'M') locale_.time_separator = h[2];
    }
    const char* time_locale = setlocale(LC_TIME, nullptr);
    std::string name = time_locale != nullptr ? time_locale : "C";
    c_date_ = name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
    const char* d_fmt = nl_langinfo(D_FMT);
    date_format_ = d_fmt != nullptr ? d_fmt : "";
    if (date_format_.empty()) c_date_ = true;
  }

  std::string Program_Path() override {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return "tq";
    path.resize(static_cast<size_t>(n));
    return path;
  }

  std::string Full_Path(const std::string& name) override {
    std::string os = To_Os_Name(name);
    if (!os.empty() && os[0] == '/') return os;
    // A folder deeper than PATH_MAX has a longer name: the buffer grows until it fits.
    std::string cwd(4096, '\0');
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
      if ((errno != ERANGE && errno != ENAMETOOLONG) || cwd.size() >= (size_t{1} << 24)) return os;
      cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + os;
  }

  std::optional<std::string> Real_Path(const std::string& name) override {
    char* real = realpath(To_Os_Name(name).c_str(), nullptr);
    if (real == nullptr) {
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      return Full_Path(name);
    }
    std::string out = real;
    free(real);
    return out;
  }

  bool Set_Current_Directory(const std::string& dir) override {
    const std::string os = To_Os_Name(dir);
    if (chdir(os.c_str()) == 0) return true;
    if (errno != ENAMETOOLONG) return false;
    // Longer than the system takes in one name: one folder at a time, from an open one.
    int folder = Open_Folder(os.starts_with("/") ? "/" : ".");
    for (size_t at = 0; folder >= 0 && at < os.size();) {
      size_t end = os.find('/', at);
      if (end == std::string::npos) end = os.size();
      if (end > at) {
        const int next = Open_Folder(os.substr(at, end - at), folder);
        close(folder);
        folder = next;
      }
      at = end + 1;
    }
    if (folder < 0) return false;
    const bool changed = fchdir(folder) == 0;
    close(folder);
    return changed;
  }

  std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) override {
    std::vector<Dir_Entry> found;
    std::string os = To_Os_Name(name);
    size_t slash = os.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : os.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? os : os.substr(slash + 1);
    if (max_entries == 0 || os.empty()) return found;
    if (last.find_first_of("*?") == std::string::npos) {
      Dir_Entry e;
      if (Entry_From_Stat(os, last, e, false)) found.push_back(e);
      return found;
    }
    // One listing per search; the matches are put in order only as far as the answer needs.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return found;
    Folder_Matches matches(last);
    while (const struct dirent* d = readdir(dir)) matches.Offer(d->d_name);
    closedir(dir);
    // An entry that went away since the listing is passed over.
    for (std::string n; found.size() < max_entries && matches.Next(n);) {
      Dir_Entry e;
      if (Entry_From_Stat(folder + n, n, e)) found.push_back(e);
    }
    return found;
  }

  std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) override {
    struct stat st {};
    const std::string os = To_Os_Name(name);
    if ((follow_link ? stat(os.c_str(), &st) : lstat(os.c_str(), &st)) != 0) return std::nullopt;
    return Id_Of(st);
  }

  std::optional<File_Id> Standard_Input_Identity() override {
    struct stat st {};
    if (g_closed_at_start[0] || fstat(0, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Id_Of(st);
  }

  void Read_Whole_File(const std::string& name, std::string& out) override {
    int fd = open(To_Os_Name(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      throw Tq_Failure("file open error", "Load_From_File",
                       "Cannot open file \"" + name + "\". " + Error_Text(errno));
    Read_Open_File(fd, name, out);
  }

  void Read_Standard_Input(std::string& out) override {
    // Reading closes the copy; standard input stays.
    const int fd = g_closed_at_start[0] ? (errno = EBADF, -1) : fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
      throw Tq_Failure("file open error", "Load_From_File",
                       "Cannot read standard input. " + Error_Text(errno));
    Read_Open_File(fd, "-", out);
  }

  bool Read_Existing_File(const std::string& name, std::string& out) override {
    const std::string os = To_Os_Name(name);
    if (Has_Wildcards(os)) {
      auto entries = Find_Entries(name, 1);
      if (entries.empty() || !entries[0].is_regular_file) return false;
      Read_Whole_File(name, out);
      return true;
    }
    // Opening first and asking the open file saves the separate existence test; a FIFO
    // is opened without waiting for a writer and then left alone like every other kind.
    int fd = open(os.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      struct stat st {};
      if (stat(os.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
      throw Tq_Failure("file open error", "Load_From_File",
                       "Cannot open file \"" + name + "\". " + Error_Text(error));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return false;
    }
    Read_Open_File(fd, name, out, &st);
    return true;
  }

  void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                    size_t per_thread) override {
    Run_On_Threads(Own_File_Threads(), count, work, per_thread);
  }

  std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) override {
    int fd = open(To_Os_Name(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<Posix_File>(fd, static_cast<uint64_t>(st.st_size));
  }

  std::optional<std::string> Version_Block(const std::string& name) override {
    auto file = Open_Read_Only(name);
    if (!file) return std::nullopt;
    return Read_Pe_Version_Block(*file);
  }

  std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                           Text_Form form = Text_Form::kWindows_1252) override {
    return Query_Version_Block(block, path, form);
  }

  Local_Time Local_Now() override {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Local_From_Seconds(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000));
  }

  Zone_Info Current_Zone() override {
    Zone_Info z;
    time_t now = time(nullptr);
    struct tm tm_local {};
    if (localtime_r(&now, &tm_local) == nullptr || tm_local.tm_isdst < 0) return z;
    z.result = tm_local.tm_isdst > 0 ? Zone_Info::Daylight : Zone_Info::Standard;
    z.bias = static_cast<int32_t>(-tm_local.tm_gmtoff / 60);
    return z;
  }

  uint32_t Tick_Count() override {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
  }

  const Locale_Settings& Locale() override { return locale_; }

  std::string Format_Short_Date(const Local_Time& d) override {
    if (c_date_) {
      int yy = ((d.year % 100) + 100) % 100;
      return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
             static_cast<char>('0' + yy / 10) + static_cast<char>('0' + yy % 10);
    }
    struct tm t {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    time_t probe = mktime(&t);  // fills in the weekday and day of the year
    (void)probe;
    char buffer[256];
    size_t n = strftime(buffer, sizeof buffer, date_format_.c_str(), &t);
    return std::string(buffer, n);
  }

  void Write_Stdout(const char* data, size_t count) override { Write_All(1, data, count); }
  void Write_Stderr(const char* data, size_t count) override { Write_All(2, data, count); }
  void Beep() override {
    if (isatty(2)) Write_All(2, "\a", 1);
  }

  std::optional<std::string> Environment_Variable(const std::string& name) override {
    const char* value = getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                  std::string& error) override {
    const std::string os = To_Os_Name(target);
    const int named = Descriptor_Named(os);
    if (named >= 0) {
      // A copy of the descriptor, so that the files the run opens never take its number.
      const int fd = named <= 2 && g_closed_at_start[named] ? (errno = EBADF, -1)
                                                            : fcntl(named, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) {
        error = "Cannot write file \"" + target + "\". " + Error_Text(errno);
        return nullptr;
      }
      return std::make_unique<Posix_Direct_File>(fd, target);
    }
    const size_t slash = os.find_last_of('/');
    const std::string folder_name = slash == std::string::npos ? "" : os.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? os : os.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
      error = "Cannot write file \"" + target + "\". " + Error_Text(EISDIR);
      return nullptr;
    }
    const int folder = Open_Folder(folder_name);
    if (folder < 0) {
      error = "Cannot create a file beside \"" + target + "\". " + Error_Text(errno);
      return nullptr;
    }
    struct stat st {};
    if (fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode))
        return std::make_unique<Posix_Direct_File>(folder, base, target);
      if (S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)) {
        close(folder);
        error = "Cannot write file \"" + target + "\". " +
                (S_ISDIR(st.st_mode) ? Error_Text(EISDIR) : std::string("It is a socket."));
        return nullptr;
      }
    }
    // The rename at the end would fail on a name the system does not take: known now.
    const long name_max = fpathconf(folder, _PC_NAME_MAX);
    if (name_max > 0 && base.size() > static_cast<size_t>(name_max)) {
      close(folder);
      error = "Cannot write file \"" + target + "\". " + Error_Text(ENAMETOOLONG);
      return nullptr;
    }
    const size_t max_size = Max_Name_Size(folder);
    // The file's object first (it owns the folder from here on): between the making of the
    // file and its slot nothing is allocated.
    auto file = std::make_unique<Posix_Temporary_File>(folder, base, target);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int made = file->Make(Temporary_Name(base, max_size));
      if (made == 0) return file;
      if (made != EEXIST) {
        error = "Cannot create a file beside \"" + target + "\". " + Error_Text(made);
        return nullptr;
      }
    }
    error = "Cannot create a file beside \"" + target + "\". Every name tried was taken.";
    return nullptr;
  }

  std::array<uint8_t, 256> Upper_Case_Table() override { return Platform::Upper_Case_Table(); }
  bool Names_Equal(std::string_view a, std::string_view b) override {
    return Platform::Names_Equal(a, b);
  }
  void Name_Key(std::string_view name, std::string& key) override { Platform::Name_Key(name, key); }

 private:
  Locale_Settings locale_;
  bool c_date_ = true;
  std::string date_format_;
};

}  // namespace

std::unique_ptr<Platform> Make_System_Platform() { return std::make_unique<Posix_Platform>(); }

void Write_Standard_Stream(bool to_stderr, const char* data, size_t count) {
  Write_All(to_stderr ? 2 : 1, data, count);
}

std::vector<std::string> Command_Line_Parameters(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tq
