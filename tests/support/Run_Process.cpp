/*
 * Forks a child, wires its standard streams to pipes, files or nothing, and executes the command
 * in it. The parent drains both pipes together, so a child filling one cannot stall while the
 * other is being read. One deadline covers both the reading and the wait for the exit; a child
 * still running then is killed and reaped.
 */
#include "support/Run_Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace tq::e2e {

Result Run_Process(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                   const std::vector<std::string>& env, const Streams& streams) {
  if (command.empty()) return {};
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if ((!streams.stdout_full && pipe(out_pipe) != 0) ||
      (!streams.stderr_closed && pipe(err_pipe) != 0))
    return {};
#ifdef F_SETPIPE_SZ
  // Some cases write gigabytes: larger pipe buffers mean fewer rounds.
  if (out_pipe[0] >= 0) fcntl(out_pipe[0], F_SETPIPE_SZ, 1 << 20);
#endif
  pid_t pid = fork();
  if (pid == 0) {
    // Standard input first: with standard error closed, /dev/null would take its number.
    int devnull =
        open(streams.stdin_file.empty() ? "/dev/null" : streams.stdin_file.c_str(), O_RDONLY);
    if (devnull >= 0 && devnull != 0) {
      dup2(devnull, 0);
      close(devnull);
    }
    if (streams.stdout_full) {
      int full = open("/dev/full", O_WRONLY);
      // Setup failures surface as exit codes: 125 here, 126 for the directory, 127 when the
      // program cannot be executed.
      if (full < 0 || dup2(full, 1) < 0) _exit(125);
      close(full);
    } else {
      dup2(out_pipe[1], 1);
      close(out_pipe[0]);
      close(out_pipe[1]);
    }
    if (streams.stderr_closed) {
      close(2);
    } else {
      dup2(err_pipe[1], 2);
      close(err_pipe[0]);
      close(err_pipe[1]);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    // Set after LC_ALL and TZ, so env can override both; an entry without "=" is skipped, and only
    // the first "=" splits, so "A=b=c" gives A the value "b=c".
    for (const std::string& kv : env) {
      size_t eq = kv.find('=');
      if (eq != std::string::npos) setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    // execvp wants writable char pointers; copies must not change after argv is filled, or the
    // pointers would dangle.
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or read would never report end of file after the child
  // exits.
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  Result r;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  bool open_ends[2] = {out_pipe[0] >= 0, err_pipe[0] >= 0};
  uint64_t out_bytes = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kTime_Limit_Seconds);
  std::vector<char> buffer(1 << 20);
  while ((open_ends[0] || open_ends[1]) && std::chrono::steady_clock::now() < deadline) {
    // poll ignores negative descriptors, so a closed end stays in its slot; the one-second timeout
    // lets the loop recheck the deadline.
    for (int i = 0; i < 2; ++i)
      fds[i].fd = open_ends[i] ? (i == 0 ? out_pipe[0] : err_pipe[0]) : -1;
    if (poll(fds, 2, 1000) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      size_t want = buffer.size();
      // Never reads past the limit: with a limit of 10 and 7 bytes taken, at most 3 more are asked
      // for. A limit of 0 makes want 0, which closes the pipe below without reading.
      if (i == 0 && streams.stdout_limit >= 0)
        want = std::min<size_t>(want, static_cast<size_t>(streams.stdout_limit) - out_bytes);
      ssize_t n = want > 0 ? read(fds[i].fd, buffer.data(), want) : 0;
      if (n > 0 && i == 0) {
        out_bytes += static_cast<uint64_t>(n);
        if (streams.digest_only)
          r.out_digest.Add(buffer.data(), static_cast<size_t>(n));
        else
          r.out.append(buffer.data(), static_cast<size_t>(n));
      } else if (n > 0) {
        r.err.append(buffer.data(), static_cast<size_t>(n));
      }
      // Closing at the limit, before the child has finished, makes its later writes fail with a
      // broken pipe.
      if (n <= 0 || (i == 0 && streams.stdout_limit >= 0 &&
                     out_bytes >= static_cast<uint64_t>(streams.stdout_limit))) {
        close(fds[i].fd);
        open_ends[i] = false;
      }
    }
  }
  if (open_ends[0]) close(out_pipe[0]);
  if (open_ends[1]) close(err_pipe[0]);
  // With no pipe left to watch (or none at all) the run may still go on.
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Zero means the child was still running at the deadline; the blocking waitpid after the kill
  // collects it, so no zombie remains.
  if (ended == 0) {
    r.timed_out = true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // A child killed by SIGKILL (9) reports 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace tq::e2e
