// The input is "path\nblock": Query_Version_Block on any block with any path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Pe_Version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) {
    tq::Query_Version_Block(input, "\\StringFileInfo\\040904B0\\X_Version_Info");
    return 0;
  }
  // The block is copied so that reading one byte past it is caught.
  const std::string block(input.substr(newline + 1));
  tq::Query_Version_Block(std::string_view(block.data(), block.size()), input.substr(0, newline));
  return 0;
}
