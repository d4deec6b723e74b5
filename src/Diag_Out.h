// The diagnostic channel: standard error, one message a line.
#pragma once

#include <string>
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

// A byte of a name as the gnu form of the messages writes it, into out (room for 4): a control
// byte (0 to 31, 127) as \n, \t, \r or \xHH, so that a name holding a line break cannot pass
// for another message's line; any other byte, the backslash too, as it is. Gives the count.
size_t Gnu_Name_Byte(char c, char out[4]);
// The whole name so.
std::string Gnu_Name(std::string_view name);

}  // namespace tq
