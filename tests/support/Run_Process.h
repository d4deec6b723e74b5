// Runs a program with its standard streams connected as a test asks, collects what it
// writes and its exit code, and kills it after a time limit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/Stream_Digest.h"

namespace tq::e2e {

// How standard output and standard error are connected for one run.
struct Streams {
  long stdout_limit = -1;            // bytes of standard output read before its pipe is closed
  bool stdout_full = false;          // standard output is /dev/full
  bool stderr_closed = false;        // standard error is closed
  bool digest_only = false;          // standard output is digested, not kept
  std::filesystem::path stdin_file;  // standard input reads this file (/dev/null when empty)
};

// What a run left: its streams, its exit code (128 + the signal when killed).
struct Result {
  std::string out, err;
  Stream_Digest out_digest;
  int exit_code = -1;
  bool timed_out = false;
};

// A run that has not ended after this long is killed and fails.
inline constexpr int kTime_Limit_Seconds = 60;

// Runs command (the program, found on PATH when the name has no "/", then its arguments) in
// cwd with LC_ALL=C, TZ=UTC and the NAME=VALUE lines of env added; standard input is
// streams.stdin_file or /dev/null.
Result Run_Process(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                   const std::vector<std::string>& env, const Streams& streams);

}  // namespace tq::e2e
