// The input is "path\nblock": Query_Version_Block on any block with any path, in both forms,
// and Version_Value_At at every offset of the block's first 256 bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Pe_Version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  for (const tq::Text_Form form : {tq::Text_Form::kWindows_1252, tq::Text_Form::kUtf8}) {
    if (newline == std::string_view::npos) {
      tq::Query_Version_Block(input, "\\StringFileInfo\\040904B0\\X_Version_Info", form);
      continue;
    }
    // The block is copied so that reading one byte past it is caught.
    const std::string block(input.substr(newline + 1));
    tq::Query_Version_Block(std::string_view(block.data(), block.size()), input.substr(0, newline),
                            form);
  }
  if (newline != std::string_view::npos) {
    const std::string block(input.substr(newline + 1));
    for (size_t at = 0; at < block.size() && at < 256; ++at) {
      const auto value = tq::Version_Value_At(std::string_view(block.data(), block.size()), at);
      if (value && (value->end < at || value->end > block.size())) __builtin_trap();
    }
  }
  return 0;
}
