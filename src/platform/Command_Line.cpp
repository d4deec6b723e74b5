#include "platform/Command_Line.h"

#include <cstdint>

namespace tq {

namespace {
// A parameter outside quotes ends after this many bytes; the rest starts the next one.
constexpr size_t kMax_Unquoted = 4096;

bool Is_Separator(char c) { return static_cast<uint8_t>(c) <= 32; }

// Reads the parameter that starts at or after pos; false when none is left.
bool Next_Parameter(std::string_view raw, size_t& pos, std::string& param) {
  for (;;) {
    while (pos < raw.size() && Is_Separator(raw[pos])) ++pos;
    if (pos + 1 < raw.size() && raw[pos] == '"' && raw[pos + 1] == '"') {
      pos += 2;
      continue;
    }
    break;
  }
  if (pos >= raw.size()) return false;
  param.clear();
  bool quoted = false;
  for (; pos < raw.size(); ++pos) {
    char c = raw[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (Is_Separator(c) || param.size() >= kMax_Unquoted)) {
      break;
    } else {
      param += c;
    }
  }
  return true;
}
}  // namespace

std::vector<std::string> Split_Command_Line(std::string_view raw) {
  std::vector<std::string> params;
  size_t pos = 0;
  std::string param;
  if (!Next_Parameter(raw, pos, param)) return params;  // the program's own name
  while (Next_Parameter(raw, pos, param)) params.push_back(param);
  return params;
}

}  // namespace tq
