// The wildcard rule of directory searches.
#pragma once

#include <string_view>

namespace tq {

// True when name matches pattern: "*" any run of bytes (none too), "?" exactly one
// byte, every other byte itself, case-sensitive.
bool Wildcard_Match(std::string_view pattern, std::string_view name);

}  // namespace tq
