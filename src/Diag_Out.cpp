/*
 * Writes diagnostic lines and spells out control bytes in names, one byte at a time.
 */
#include "Diag_Out.h"

namespace tq {

void Diag_Out::Write_Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  platform_.Write_Stderr(line.data(), line.size());
}

size_t Gnu_Name_Byte(char c, char out[4]) {
  // Unsigned, so that bytes from 128 up do not turn negative and count as control bytes.
  const auto b = static_cast<unsigned char>(c);
  if (b >= 32 && b != 127) {
    out[0] = c;
    return 1;
  }
  out[0] = '\\';
  switch (c) {
    case '\n': out[1] = 'n'; return 2;
    case '\t': out[1] = 't'; return 2;
    case '\r': out[1] = 'r'; return 2;
    default: break;
  }
  constexpr const char* kDigits = "0123456789abcdef";
  out[1] = 'x';
  // High half first: byte 27 becomes \x1b. No terminating zero is added, so callers need the
  // count.
  out[2] = kDigits[b >> 4];
  out[3] = kDigits[b & 15];
  return 4;
}

std::string Gnu_Name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  char piece[4];
  for (char c : name) out.append(piece, Gnu_Name_Byte(c, piece));
  return out;
}

}  // namespace tq
