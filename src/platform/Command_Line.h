// Splitting a raw Windows command line into parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq {

// The parameters after the program name: separators are bytes 0 to 32, a double quote
// opens a section (spaces included) that runs to the next one, quotes are dropped, and a
// pair of quotes that stands where a parameter would start is skipped. Outside quotes a
// parameter ends after 4096 bytes, and the rest starts the next one.
std::vector<std::string> Split_Command_Line(std::string_view raw);

}  // namespace tq
