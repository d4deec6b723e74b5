// The run: command line, source loading, the fixed pass sequence and the closing line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tq {

// Milliseconds as seconds with two decimals ("%0.2f", halves rounded up) and the given separator.
std::string Seconds_Text(uint32_t elapsed_ms, char decimal_separator);
// Runs tq with the parameters after the program name; returns the exit code.
int Run_Tq(Platform& platform, const std::vector<std::string>& params);

}  // namespace tq
