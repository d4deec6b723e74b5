// The run: command line, source loading, the fixed pass sequence and the closing line.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tq {

// Runs tq with the parameters after the program name; returns the exit code.
int Run_Tq(Platform& platform, const std::vector<std::string>& params);

}  // namespace tq
