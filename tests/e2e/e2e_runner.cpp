// Runs the built tq on every folder of tests/e2e/cases and compares standard output,
// standard error and the exit code with the folder's expectations.
//
// The cases are those in the folder when the runner starts (TQ_E2E_CASES_DIR names another);
// ctest lists them when it starts too (tests/e2e/List_Cases.cmake), so that a case folder
// added is run without a build.
//
// A case folder holds:
//   about             one line: what the case guards (for the reader; shown when it fails)
//   input/            the files of the run, copied to a fresh temporary folder
//   generate          files made in that folder before the run, one command a line (below)
//   args              the parameters, one per line (none when absent)
//   cwd               the folder below input/ to start in (input/ itself when absent)
//   env               NAME=VALUE lines added to the environment (LC_ALL=C and TZ=UTC by default)
//   stdin             the bytes tq reads on standard input (the null device when absent)
//   requires_locale   a locale name; the case is skipped when it is not installed
//   stdout_limit      read only this many bytes of standard output, then close the pipe
//   stdout_full       (present) standard output is the always-full device /dev/full
//   stderr_closed     (present) tq starts with standard error closed
//   mtimes            "NAME SECONDS" lines: the last-write time of input files (seconds since 1970)
//   sparse_files      "NAME SIZE" lines: empty files of that size made before the run
//   expected_stdout, expected_stderr, expected_exit (0 when absent)
//   expected_files/   files the run must leave in the folder, with these bytes (the tokens
//                     below apply)
//   no_other_files    (present) after the run the folder holds only what it held before
//                     and the expected files: no temporary file is left behind
//   expected_stdout_digest  "SIZE HASH" of standard output (Stream_Digest.h), in place of
//                     expected_stdout for outputs too large to keep; a failure shows the
//                     digest that came
// In the expected texts "@SECONDS@" stands for the seconds of the closing line (digits, a
// full stop, two digits) and "@SECONDS,@" for the same with a decimal comma;
// "@HTTP_NOW@" and "@HTTP_EXP@" stand for the date "Mon, 07 Mar 2005 13:25:31 GMT" of
// the current UTC time and of 1.666 days later, within two minutes of the test's clock.
//
// The commands of a generate file (lines starting with "#" and empty lines are skipped):
//   repeat NAME COUNT TEXT   appends COUNT copies of TEXT to the file NAME; TEXT is the rest
//                            of the line, with \r \n \t \0 \\ and \xHH for those bytes and
//                            {n} and {n+1} for the number of the copy (from 0) and the next
//   pe NAME KIND [VERSION]   writes a PE file of a kind of Crafted_Pe.h; VERSION as TEXT
//   fifo NAME                makes a named pipe
//   symlink NAME TARGET      makes a symbolic link to TARGET, as written (it may dangle)
// A run that has not ended after 60 seconds is killed and fails (support/Run_Process.h).
//
// A Windows build (tq.exe) is run through a launcher: TQ_E2E_BINARY names the program to
// run in place of the one built beside the runner, and TQ_E2E_LAUNCHER the command that
// starts it (words separated by spaces, such as "wine"). A program whose name ends in
// ".exe" is taken for Windows: then a case file NAME.win, where there is one, takes the
// place of NAME (expected_stdout.win, expected_stderr.win, args.win, ...), a case with a
// file posix_only (its first line says why) is skipped, and so is, the other way round, a
// case with a file windows_only on any other build.
//
// The WebAssembly module is run the same way: TQ_E2E_BINARY names build/wasm/tq_node.js and
// TQ_E2E_LAUNCHER is "node". Its run is given the case's folder in TQ_E2E_WORK (the files of a
// page in a browser are the files below it), and a case with a file native_only (its first
// line says why: a locale, a zone, a stream, a file kind or a size a browser page does not
// have) is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Crafted_Pe.h"
#include "support/Run_Process.h"
#include "support/Stream_Digest.h"

namespace fs = std::filesystem;

namespace {

using tq::e2e::Result;
using tq::e2e::Run_Process;
using tq::e2e::Streams;

// The folder of the cases: TQ_E2E_CASES_DIR in the environment, else the source tree's.
std::string Cases_Dir() {
  const char* named = std::getenv("TQ_E2E_CASES_DIR");
  return named != nullptr && *named != '\0' ? named : TQ_E2E_CASES_DIR;
}

// The program under test, as the environment or the build names it.
std::string Tq_Binary() {
  const char* named = std::getenv("TQ_E2E_BINARY");
  return named != nullptr && *named != '\0' ? named : TQ_BINARY;
}

bool Browser_Target() {
  const std::string binary = Tq_Binary();
  return binary.size() >= 3 && binary.compare(binary.size() - 3, 3, ".js") == 0;
}

bool Windows_Target() {
  const std::string binary = Tq_Binary();
  return binary.size() >= 4 && binary.compare(binary.size() - 4, 4, ".exe") == 0;
}

// The words of TQ_E2E_LAUNCHER; none when it is unset.
std::vector<std::string> Launcher() {
  std::vector<std::string> words;
  const char* launcher = std::getenv("TQ_E2E_LAUNCHER");
  std::istringstream in(launcher != nullptr ? launcher : "");
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The case file name, or name.win in its place for a Windows build where that exists.
fs::path Case_File(const fs::path& dir, const std::string& name) {
  if (Windows_Target() && fs::exists(dir / (name + ".win"))) return dir / (name + ".win");
  return dir / name;
}

std::string Read_File(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Read_Lines(const fs::path& p) {
  std::vector<std::string> lines;
  if (!fs::exists(p)) return lines;
  std::istringstream in(Read_File(p));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Seconds since 1970 of a date such as "Mon, 07 Mar 2005 13:25:31 GMT"; -1 when malformed.
long long Parse_Http_Date(const std::string& text) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm t {};
  char month[4] = {};
  if (std::sscanf(text.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d GMT", &t.tm_mday, month, &t.tm_year,
                  &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
    return -1;
  t.tm_mon = -1;
  for (int m = 0; m < 12; ++m)
    if (std::strcmp(month, kMonths[m]) == 0) t.tm_mon = m;
  t.tm_year -= 1900;
  long long seconds = timegm(&t);
  char check[64];
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::snprintf(check, sizeof check, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[t.tm_wday],
                t.tm_mday, month, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return t.tm_mon < 0 || check != text ? -1 : seconds;
}

// True when actual matches expected, the tokens matching seconds and dates: @SECONDS@
// "<digits>.<two digits>", @SECONDS,@ the same with a comma, @HTTP_NOW@ and @HTTP_EXP@ a
// date of the HTTP form near now and near now plus 1.666 days.
bool Matches(const std::string& expected, const std::string& actual) {
  static const struct {
    const char* text;
    char separator;    // seconds: the decimal separator
    long long offset;  // dates: seconds after now
  } kTokens[] = {{"@SECONDS@", '.', 0},
                 {"@SECONDS,@", ',', 0},
                 {"@HTTP_NOW@", 0, 0},
                 {"@HTTP_EXP@", 0, 143942}};
  const long long now = static_cast<long long>(time(nullptr));
  size_t e = 0, a = 0;
  while (e < expected.size()) {
    const auto* token = std::find_if(std::begin(kTokens), std::end(kTokens), [&](const auto& t) {
      return expected.compare(e, std::strlen(t.text), t.text) == 0;
    });
    if (token == std::end(kTokens)) {
      if (a >= actual.size() || actual[a] != expected[e]) return false;
      ++e, ++a;
      continue;
    }
    e += std::strlen(token->text);
    if (token->separator != 0) {
      const size_t digits = a;
      while (a < actual.size() && std::isdigit(static_cast<unsigned char>(actual[a]))) ++a;
      if (a == digits || a + 3 > actual.size() || actual[a] != token->separator ||
          !std::isdigit(static_cast<unsigned char>(actual[a + 1])) ||
          !std::isdigit(static_cast<unsigned char>(actual[a + 2])))
        return false;
      a += 3;
    } else {
      constexpr size_t kDate_Length = 29;  // "Mon, 07 Mar 2005 13:25:31 GMT"
      const long long stamp = Parse_Http_Date(actual.substr(a, kDate_Length));
      if (stamp < 0 || std::llabs(stamp - (now + token->offset)) > 120) return false;
      a += kDate_Length;
    }
  }
  return a == actual.size();
}

// The bytes that the TEXT of a generate line stands for (its {n} and {n+1} kept as written).
std::string Decode_Escapes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r')
      out += '\r';
    else if (c == 'n')
      out += '\n';
    else if (c == 't')
      out += '\t';
    else if (c == '0')
      out += '\0';
    else if (c == 'x' && i + 2 < text.size() &&
             std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;  // \\ and any other escaped byte stand for themselves
    }
  }
  return out;
}

// text with every {n} made the copy number and every {n+1} the one after it.
std::string Numbered(const std::string& text, uint64_t copy) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "{n}") == 0) {
      out += std::to_string(copy);
      i += 3;
    } else if (text.compare(i, 5, "{n+1}") == 0) {
      out += std::to_string(copy + 1);
      i += 5;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Appends count copies of text to the file at path, in large writes.
bool Append_Copies(const fs::path& path, const std::string& text, uint64_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  const bool numbered = text.find("{n") != std::string::npos;
  if (numbered) {
    std::string chunk;
    for (uint64_t copy = 0; copy < count; ++copy) {
      chunk += Numbered(text, copy);
      if (chunk.size() >= (1u << 20)) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
      }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  } else if (!text.empty()) {
    const uint64_t per_chunk =
        std::clamp<uint64_t>((1u << 20) / text.size(), 1, std::max<uint64_t>(count, 1));
    std::string chunk;
    for (uint64_t k = 0; k < per_chunk; ++k) chunk += text;
    for (uint64_t left = count; left > 0;) {
      const uint64_t copies = std::min(left, per_chunk);
      out.write(chunk.data(), static_cast<std::streamsize>(copies * text.size()));
      left -= copies;
    }
  }
  return static_cast<bool>(out);
}

// Runs one command of a generate file in the folder work; the reason when it fails.
std::string Run_Generate_Command(const fs::path& work, const std::string& line) {
  // The first words are separated by single spaces; TEXT is the rest of the line as it is.
  auto word = [&](size_t& at) {
    const size_t end = std::min(line.find(' ', at), line.size());
    std::string w = line.substr(at, end - at);
    at = end + (end < line.size() ? 1 : 0);
    return w;
  };
  size_t at = 0;
  const std::string command = word(at);
  const std::string name = word(at);
  if (name.empty()) return "no file name";
  const fs::path path = work / name;
  if (command == "repeat") {
    const std::string count = word(at);
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
      return "bad count";
    return Append_Copies(path, Decode_Escapes(std::string_view(line).substr(at)),
                         std::stoull(count))
               ? ""
               : "cannot write";
  }
  if (command == "pe") {
    const std::string kind = word(at);
    const auto bytes = tq::e2e::Crafted_Pe(kind, Decode_Escapes(std::string_view(line).substr(at)));
    if (!bytes) return "unknown PE kind " + kind;
    std::ofstream(path, std::ios::binary) << *bytes;
    return "";
  }
  if (command == "fifo") return mkfifo(path.c_str(), 0600) == 0 ? "" : "mkfifo failed";
  if (command == "symlink") {
    std::error_code error;
    fs::create_symlink(line.substr(at), path, error);
    return error ? error.message() : "";
  }
  return "unknown command";
}

// The names of every entry below dir, relative to it, with forward slashes.
std::vector<std::string> Tree(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(entry.path(), dir).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Locale_Installed(const std::string& name) {
  std::string old = std::setlocale(LC_ALL, nullptr);
  bool ok = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  std::setlocale(LC_ALL, old.c_str());
  return ok;
}

std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n\n";
    else if (c < 32 || c >= 127) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

class E2e : public ::testing::TestWithParam<std::string> {};

TEST_P(E2e, Case) {
  const fs::path dir = fs::path(Cases_Dir()) / GetParam();
  auto about = Read_Lines(dir / "about");
  SCOPED_TRACE(about.empty() ? std::string("(no about)") : about[0]);
  if (Windows_Target() && fs::exists(dir / "posix_only")) {
    const auto why = Read_Lines(dir / "posix_only");
    GTEST_SKIP() << "POSIX only: " << (why.empty() ? std::string() : why[0]);
  }
  if (!Windows_Target() && fs::exists(dir / "windows_only")) GTEST_SKIP() << "Windows only";
  if (Browser_Target() && fs::exists(dir / "native_only")) {
    const auto why = Read_Lines(dir / "native_only");
    GTEST_SKIP() << "not in a browser: " << (why.empty() ? std::string() : why[0]);
  }
  auto required = Read_Lines(dir / "requires_locale");
  if (!required.empty() && !Locale_Installed(required[0]))
    GTEST_SKIP() << required[0] << " missing";
  char templ[] = "/tmp/tq-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const fs::path work = templ;
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } cleanup{work};
  if (fs::exists(dir / "input"))
    fs::copy(dir / "input", work, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const std::string& line : Read_Lines(dir / "generate")) {
    if (line.empty() || line[0] == '#') continue;
    const std::string failure = Run_Generate_Command(work, line);
    ASSERT_EQ(failure, "") << "generate: " << line;
  }
  for (const std::string& line : Read_Lines(dir / "sparse_files")) {
    std::istringstream fields(line);
    std::string name;
    long long size = 0;
    fields >> name >> size;
    std::ofstream(work / name, std::ios::binary).close();
    ASSERT_EQ(truncate((work / name).c_str(), size), 0) << line;
  }
  for (const std::string& line : Read_Lines(dir / "mtimes")) {
    std::istringstream fields(line);
    std::string name;
    long long seconds = 0;
    fields >> name >> seconds;
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << line;
  }
  auto cwd_lines = Read_Lines(Case_File(dir, "cwd"));
  const fs::path cwd = cwd_lines.empty() ? work : work / cwd_lines[0];
  fs::create_directories(cwd);
  Streams streams;
  auto limit_lines = Read_Lines(dir / "stdout_limit");
  streams.stdout_limit = limit_lines.empty() ? -1 : std::stol(limit_lines[0]);
  streams.stdout_full = fs::exists(dir / "stdout_full");
  streams.stderr_closed = fs::exists(dir / "stderr_closed");
  if (fs::exists(dir / "stdin")) streams.stdin_file = dir / "stdin";
  const auto digest_lines = Read_Lines(Case_File(dir, "expected_stdout_digest"));
  streams.digest_only = !digest_lines.empty();
  std::vector<std::string> command = Launcher();
  command.push_back(Tq_Binary());
  for (const std::string& arg : Read_Lines(Case_File(dir, "args"))) command.push_back(arg);
  const std::vector<std::string> before = Tree(work);
  std::vector<std::string> env = Read_Lines(Case_File(dir, "env"));
  if (Browser_Target()) env.push_back("TQ_E2E_WORK=" + work.string());
  Result r = Run_Process(command, cwd, env, streams);

  EXPECT_FALSE(r.timed_out) << "tq had not ended after " << tq::e2e::kTime_Limit_Seconds
                            << " seconds";
  auto exit_lines = Read_Lines(Case_File(dir, "expected_exit"));
  EXPECT_EQ(r.exit_code, exit_lines.empty() ? 0 : std::stoi(exit_lines[0]));
  if (streams.digest_only) {
    EXPECT_EQ(r.out_digest.Text(), digest_lines[0]) << "digest of stdout";
  } else {
    const std::string want_out = Read_File(Case_File(dir, "expected_stdout"));
    EXPECT_TRUE(Matches(want_out, r.out)) << "stdout:\n"
                                          << Visible(r.out) << "\nexpected:\n"
                                          << Visible(want_out);
  }
  const std::string want_err = Read_File(Case_File(dir, "expected_stderr"));
  EXPECT_TRUE(Matches(want_err, r.err)) << "stderr:\n"
                                        << Visible(r.err) << "\nexpected:\n"
                                        << Visible(want_err);
  const std::vector<std::string> expected_files = Tree(dir / "expected_files");
  for (const std::string& name : expected_files) {
    if (fs::is_directory(dir / "expected_files" / name)) continue;
    ASSERT_TRUE(fs::is_regular_file(work / name)) << name << " was not written";
    const std::string want = Read_File(dir / "expected_files" / name);
    const std::string got = Read_File(work / name);
    EXPECT_TRUE(Matches(want, got)) << name << ":\n"
                                    << Visible(got) << "\nexpected:\n"
                                    << Visible(want);
  }
  if (fs::exists(dir / "no_other_files")) {
    std::vector<std::string> allowed = before;
    allowed.insert(allowed.end(), expected_files.begin(), expected_files.end());
    for (const std::string& name : Tree(work))
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end())
          << name << " was left behind";
  }
}

std::vector<std::string> Case_Names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Cases_Dir()))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, ::testing::ValuesIn(Case_Names()), [](const auto& test_info) {
  std::string n = test_info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
