// Runs the built tq on every folder of tests/e2e/cases and compares standard output,
// standard error and the exit code with the folder's expectations.
//
// A case folder holds:
//   input/            the files of the run, copied to a fresh temporary folder
//   args              the parameters, one per line (none when absent)
//   cwd               the folder below input/ to start in (input/ itself when absent)
//   env               NAME=VALUE lines added to the environment (LC_ALL=C and TZ=UTC by default)
//   requires_locale   a locale name; the case is skipped when it is not installed
//   stdout_limit      read only this many bytes of standard output, then close the pipe
//   mtimes            "NAME SECONDS" lines: the last-write time of input files (seconds since 1970)
//   sparse_files      "NAME SIZE" lines: empty files of that size made before the run
//   expected_stdout, expected_stderr, expected_exit (0 when absent)
// In the expected texts "@SECONDS@" stands for the seconds of the closing line (digits, a
// full stop, two digits) and "@SECONDS,@" for the same with a decimal comma;
// "@HTTP_NOW@" and "@HTTP_EXP@" stand for the date "Mon, 07 Mar 2005 13:25:31 GMT" of
// the current UTC time and of 1.666 days later, within two minutes of the test's clock.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
  std::snprintf(check, sizeof check, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[t.tm_wday], t.tm_mday,
                month, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return t.tm_mon < 0 || check != text ? -1 : seconds;
}

// True when actual matches expected, the tokens matching seconds and dates: @SECONDS@
// "<digits>.<two digits>", @SECONDS,@ the same with a comma, @HTTP_NOW@ and @HTTP_EXP@ a
// date of the HTTP form near now and near now plus 1.666 days.
bool Matches(const std::string& expected, const std::string& actual) {
  static const struct {
    const char* text;
    char separator;     // seconds: the decimal separator
    long long offset;   // dates: seconds after now
  } kTokens[] = {{"@SECONDS@", '.', 0}, {"@SECONDS,@", ',', 0}, {"@HTTP_NOW@", 0, 0}, {"@HTTP_EXP@", 0, 143942}};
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

struct Result {
  std::string out, err;
  int exit_code = -1;
};

Result Run_Tq_Binary(const std::vector<std::string>& args, const fs::path& cwd,
           const std::vector<std::string>& env, long stdout_limit) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    for (const std::string& kv : env) {
      size_t eq = kv.find('=');
      if (eq != std::string::npos) setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    std::string binary = TQ_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Result r;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  bool out_open = true, err_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((out_open || err_open) && std::chrono::steady_clock::now() < deadline) {
    fds[0].fd = out_open ? out_pipe[0] : -1;
    fds[1].fd = err_open ? err_pipe[0] : -1;
    if (poll(fds, 2, 1000) < 0) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      std::string& sink = i == 0 ? r.out : r.err;
      size_t want = sizeof buffer;
      if (i == 0 && stdout_limit >= 0) want = std::min<size_t>(want, stdout_limit - r.out.size());
      ssize_t n = want > 0 ? read(fds[i].fd, buffer, want) : 0;
      if (n > 0) sink.append(buffer, static_cast<size_t>(n));
      if (n <= 0 || (i == 0 && stdout_limit >= 0 && static_cast<long>(r.out.size()) >= stdout_limit)) {
        close(fds[i].fd);
        (i == 0 ? out_open : err_open) = false;
      }
    }
  }
  if (out_open) close(out_pipe[0]);
  if (err_open) close(err_pipe[0]);
  int status = 0;
  if (out_open || err_open) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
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
    if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n\n";
    else if (c < 32 || c >= 127) { char b[8]; std::snprintf(b, sizeof b, "\\x%02X", c); out += b; }
    else out += static_cast<char>(c);
  }
  return out;
}

class E2e : public ::testing::TestWithParam<std::string> {};

TEST_P(E2e, Case) {
  const fs::path dir = fs::path(TQ_E2E_CASES_DIR) / GetParam();
  auto required = Read_Lines(dir / "requires_locale");
  if (!required.empty() && !Locale_Installed(required[0])) GTEST_SKIP() << required[0] << " missing";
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
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << line;
  }
  auto cwd_lines = Read_Lines(dir / "cwd");
  const fs::path cwd = cwd_lines.empty() ? work : work / cwd_lines[0];
  fs::create_directories(cwd);
  auto limit_lines = Read_Lines(dir / "stdout_limit");
  long limit = limit_lines.empty() ? -1 : std::stol(limit_lines[0]);
  Result r = Run_Tq_Binary(Read_Lines(dir / "args"), cwd, Read_Lines(dir / "env"), limit);

  auto exit_lines = Read_Lines(dir / "expected_exit");
  EXPECT_EQ(r.exit_code, exit_lines.empty() ? 0 : std::stoi(exit_lines[0]));
  const std::string want_out = Read_File(dir / "expected_stdout");
  const std::string want_err = Read_File(dir / "expected_stderr");
  EXPECT_TRUE(Matches(want_out, r.out)) << "stdout:\n" << Visible(r.out) << "\nexpected:\n" << Visible(want_out);
  EXPECT_TRUE(Matches(want_err, r.err)) << "stderr:\n" << Visible(r.err) << "\nexpected:\n" << Visible(want_err);
}

std::vector<std::string> Case_Names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TQ_E2E_CASES_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, ::testing::ValuesIn(Case_Names()),
                         [](const auto& test_info) {
                           std::string n = test_info.param;
                           for (char& c : n) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
