// The run: command line, source loading, the fixed pass sequence and the closing line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Page_Limit.h"
#include "Tq_Failure.h"
#include "platform/Platform.h"

namespace tq {

// What a run may be set to beyond its parameters; the program uses the defaults.
struct Run_Options {
  // The joined page never grows past this: an insertion that would pass it is warned about
  // and ends the insertions, a replacement that would pass it ends the run ("page too large").
  size_t max_page_bytes = kMax_Page_Bytes;
  // The current moment of the time stamps, in seconds since 1970 (UTC); the clock when unset.
  std::optional<uint64_t> fixed_now;
};

// Milliseconds as seconds with two decimals ("%0.2f", halves rounded up) and the given separator.
std::string Seconds_Text(uint32_t elapsed_ms, char decimal_separator);
// Runs tq with the parameters after the program name (the options first, then the source
// name and the page's parameters); returns the exit code.
int Run_Tq(Platform& platform, std::vector<std::string> params, const Run_Options& options = {});

}  // namespace tq
