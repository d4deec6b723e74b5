// The diagnostic channel: standard error, one message a line.
#pragma once

#include <string_view>

#include "platform/Platform.h"

namespace tq {

// Standard error, one message per line, each ended by CR LF, bytes unchanged.
class Diag_Out {
 public:
  explicit Diag_Out(Platform& platform) : platform_(platform) {}
  // Writes text and CR LF.
  void Write_Line(std::string_view text);

 private:
  Platform& platform_;
};

}  // namespace tq
