// The operating-system services tq needs, behind one interface. Nothing outside
// src/platform/ includes an operating-system header; the passes and utilities
// reach the system only through a Platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// The line end of the system's own tools, for messages meant for them.
#ifdef _WIN32
inline constexpr std::string_view kNative_Newline = "\r\n";
#else
inline constexpr std::string_view kNative_Newline = "\n";
#endif

// Whether the system's file names ignore the case of ASCII letters ("Page.html" and
// "page.html" are one file), as Windows' file systems do by default.
#ifdef _WIN32
inline constexpr bool kFile_Names_Ignore_Case = true;
#else
inline constexpr bool kFile_Names_Ignore_Case = false;
#endif

// A calendar date and time of day, local unless said otherwise.
struct Local_Time {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The zone state of the current moment, shaped like the Windows time-zone answer.
struct Zone_Info {
  enum Result { Unknown = 0, Standard = 1, Daylight = 2, Failed = -1 };
  Result result = Failed;
  int32_t bias = 0;           // minutes: UTC = local time + bias + the bias of the state
  int32_t standard_bias = 0;  // minutes added to bias in standard time
  int32_t daylight_bias = 0;  // minutes added to bias in daylight time
};

// Facts of one directory entry, as a directory search reports them.
struct Dir_Entry {
  std::string name;  // the entry's own name, without folder
  bool is_directory = false;
  bool is_regular_file = false;  // a regular file, symbolic links followed
  uint64_t size = 0;
  Local_Time write_time;  // local last-write time, seconds rounded down to even
};

// Locale facts, read once at start and fixed for the run.
struct Locale_Settings {
  char decimal_separator = '.';
  char thousands_separator = ',';
  char time_separator = ':';
};

// The text a string value of a version block becomes: Windows-1252 bytes (characters without
// a byte give their best fit or "?"), or UTF-8 (an unpaired surrogate gives U+FFFD).
enum class Text_Form { kWindows_1252, kUtf8 };

// A file opened for reading at arbitrary offsets.
class Read_Only_File {
 public:
  virtual ~Read_Only_File() = default;
  // The file's size in bytes.
  virtual uint64_t Size() const = 0;
  // Reads exactly count bytes at offset; false when they cannot all be read.
  virtual bool Read_At(uint64_t offset, void* buffer, size_t count) = 0;
};

// The outcome of reading one file with Read_Existing_File.
struct File_Read {
  bool exists = false;  // the name matched a regular file
  std::string content;  // its bytes
};

// One file of the system, whatever name reaches it: the device and the file's number there
// (on Windows the volume's serial number and the file index).
struct File_Id {
  uint64_t device = 0;
  uint64_t number = 0;
  friend bool operator==(const File_Id&, const File_Id&) = default;
};

// Where the page or the depfile goes. A regular file (or a name not yet taken, or a symbolic
// link, which is replaced) is written in full as a temporary file beside it and then put in
// its place in one step, so that a reader sees the old file or the whole new one, never a
// part. A descriptor ("-", /dev/stdout, /dev/fd/N, ...), a device or a FIFO is written
// directly: opened by Open, never replaced.
class Output_File {
 public:
  // Removes the temporary file unless Replace succeeded.
  virtual ~Output_File() = default;
  // Opens a file written directly (a FIFO may wait here for its reader); nothing to do for a
  // temporary file. False, with the reason in error (ending with a full stop), when it fails.
  virtual bool Open(std::string& error) = 0;
  // Appends count bytes; false when writing fails, and after a failed write nothing more
  // is written.
  virtual bool Write(const char* data, size_t count) = 0;
  // Flushes and closes the file; a temporary file takes the mode (and, where the system
  // lets it, the owner and group) of the regular file it replaces. False, with the reason
  // in error (ending with a full stop), when that or an earlier write failed.
  virtual bool Close(std::string& error) = 0;
  // Renames the closed temporary file over its target; nothing to do for a file written
  // directly. False, with the reason in error (ending with a full stop), when that fails.
  virtual bool Replace(std::string& error) = 0;
  // Close, then Replace.
  bool Commit(std::string& error) { return Close(error) && Replace(error); }
  // True for a temporary file that Replace puts in its target's place.
  virtual bool Replaces() const = 0;
  // The files that the output would change, as they stand now: the file written directly, or
  // the file a temporary file replaces and, when that is a symbolic link, the file it reaches.
  // Empty when the target does not exist yet.
  virtual std::vector<File_Id> Files_Changed() = 0;
  // From the next Replace on, what stood at the target is kept until Put_Back or the end of
  // the object; Put_Back puts it back (or removes the new file where nothing stood). False,
  // with the reason in error (ending with a full stop), when it cannot be put back.
  virtual void Keep_Old() = 0;
  virtual bool Put_Back(std::string& error) = 0;
  // The run stands: what Keep_Old kept is given up. Until then a signal that ends the run
  // puts it back too, where the system lets the handler do so (POSIX).
  virtual void Drop_Old() = 0;
};

// Every method is pure, those with a default body too (an implementation that keeps the default
// calls it, Platform::Names_Equal): a platform that passes calls on (Forwarding_Platform) cannot
// leave one out without failing to compile.
class Platform {
 public:
  virtual ~Platform() = default;

  // The absolute path of the running program (parameter 0).
  virtual std::string Program_Path() = 0;

  // The absolute form of name, resolved against the current directory.
  virtual std::string Full_Path(const std::string& name) = 0;
  // The absolute form of an existing name as the file system resolves it, its symbolic links
  // and ".." followed; nullopt when name does not exist. When the system cannot resolve a
  // name that may exist (one too long, say), Full_Path's text.
  virtual std::optional<std::string> Real_Path(const std::string& name) = 0;
  // The file name reaches, the symbolic link at its end followed when follow_link; nullopt
  // when it does not exist.
  virtual std::optional<File_Id> File_Identity(const std::string& name, bool follow_link) = 0;
  // The file standard input reads; nullopt when it was closed at the start or is no regular
  // file (a terminal, a pipe).
  virtual std::optional<File_Id> Standard_Input_Identity() = 0;
  // Makes dir the current directory; false when that fails.
  virtual bool Set_Current_Directory(const std::string& dir) = 0;
  // The entries matching name (wildcards "*" and "?" in its last component), in the
  // order of the bytes of their names, at most max_entries of them: the folder is listed
  // once, and only the entries handed back are put in order. On Windows the system's own
  // search gives them, with its wildcard rules and in its order.
  virtual std::vector<Dir_Entry> Find_Entries(const std::string& name, size_t max_entries) = 0;
  // Reads the whole file into out; throws Tq_Failure when it cannot be opened or read.
  virtual void Read_Whole_File(const std::string& name, std::string& out) = 0;
  // Reads all of standard input into out; throws Tq_Failure when it cannot be read, or was
  // closed when the program started.
  virtual void Read_Standard_Input(std::string& out) = 0;
  // When the first entry matching name is a regular file, reads it into out and gives
  // true; false when there is no such file. Throws Tq_Failure when it exists but cannot
  // be read. The same as File_Exists followed by Read_Whole_File, in fewer steps.
  virtual bool Read_Existing_File(const std::string& name, std::string& out) = 0;
  // Calls work(i) for every i below count, in any order, possibly on several threads at
  // once, each thread taking at least per_thread of them; work must touch nothing that
  // another call touches. When work throws, the exception of the lowest i that threw is
  // thrown here once no call runs any more (later calls may or may not have run). Files
  // that work opens are its own: it may not use a file opened elsewhere by number.
  // By default in turn, on the calling thread.
  virtual void Run_Parallel(size_t count, const std::function<void(size_t)>& work,
                            size_t per_thread = 1) = 0;
  // Opens name for reading at offsets; null when it cannot be opened.
  virtual std::unique_ptr<Read_Only_File> Open_Read_Only(const std::string& name) = 0;

  // The whole version-information block of a file; nullopt when it has none.
  virtual std::optional<std::string> Version_Block(const std::string& name) = 0;
  // The value at a backslash path in a version block, as text of the given form for a
  // string value and raw bytes for a binary one; nullopt when the path is not there. The
  // path's names are text of that form too.
  virtual std::optional<std::string> Version_Query(std::string_view block, std::string_view path,
                                                   Text_Form form = Text_Form::kWindows_1252) = 0;

  // The current local time to the millisecond.
  virtual Local_Time Local_Now() = 0;
  // The zone state of the current moment.
  virtual Zone_Info Current_Zone() = 0;
  // A millisecond counter, modulo 2^32.
  virtual uint32_t Tick_Count() = 0;

  // The locale's separators, read once at start.
  virtual const Locale_Settings& Locale() = 0;
  // A date in the locale's short-date format.
  virtual std::string Format_Short_Date(const Local_Time& date) = 0;

  // Writes to standard output; errors are ignored.
  virtual void Write_Stdout(const char* data, size_t count) = 0;
  // Writes to standard error; errors are ignored.
  virtual void Write_Stderr(const char* data, size_t count) = 0;
  // The system's default beep.
  virtual void Beep() = 0;

  // The value of an environment variable; nullopt when it is not set.
  virtual std::optional<std::string> Environment_Variable(const std::string& name) = 0;
  // The output file for target, by the kind of file target names: a new temporary file
  // in its folder that Replace renames over it, or (for "-", a descriptor's name, a device
  // or a FIFO) a file that Open opens for writing directly. Null, with the reason in error
  // (ending with a full stop), when it cannot be made or target names a socket. A relative
  // target is taken from the current directory of this call.
  virtual std::unique_ptr<Output_File> Create_Output_File(const std::string& target,
                                                          std::string& error) = 0;

  // The upper case of every byte under the user's locale, asked once at start: the table of
  // every case-insensitive comparison in a Windows-1252 page. By default the Windows-1252 table.
  virtual std::array<uint8_t, 256> Upper_Case_Table() = 0;
  // Whether two definition names of a Windows-1252 page are equal ignoring case under the
  // user's locale; by default equal after the system's case table.
  virtual bool Names_Equal(std::string_view a, std::string_view b) = 0;
  // Makes key a text that is the same for every two names that Names_Equal finds equal; by
  // default the name after the system's case table.
  virtual void Name_Key(std::string_view name, std::string& key) = 0;
};

// The platform of the machine the program runs on.
std::unique_ptr<Platform> Make_System_Platform();

// Writes to standard error when to_stderr, else to standard output, by the system's call
// alone (it takes no memory); errors are ignored. For a report made before any platform is.
void Write_Standard_Stream(bool to_stderr, const char* data, size_t count);

// The parameters after the program name, as the system gives them: argv where the
// shell splits the command line, the raw command line split by tq's rules on Windows.
std::vector<std::string> Command_Line_Parameters(int argc, char** argv);

}  // namespace tq
