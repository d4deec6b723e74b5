#include "Diag_Out.h"

namespace tq {

void Diag_Out::Write_Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  platform_.Write_Stderr(line.data(), line.size());
}

}  // namespace tq
