#include "platform/Pe_Version.h"

namespace tq {

std::optional<std::string> Read_Pe_Version_Block(Read_Only_File&) { return std::nullopt; }

std::optional<std::string> Query_Version_Block(std::string_view, std::string_view) {
  return std::nullopt;
}

}  // namespace tq
