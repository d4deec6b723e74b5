/*
 * Finds fields by scanning for delimiter bytes from the start of the text on each call; a field is
 * what lies between two neighbouring positions, with 0 and length + 1 standing in as the outer
 * delimiters.
 */
#include "text/String_Utilities.h"

#include <cstdint>

namespace tq {

Delimiter_Set Make_Delimiter_Set(std::string_view members) {
  Delimiter_Set set;
  for (char c : members) set.set(static_cast<uint8_t>(c));
  return set;
}

std::optional<size_t> Delimiter_Pos(int n, std::string_view text, const Delimiter_Set& delims) {
  if (n <= 0) return 0;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (delims.test(static_cast<uint8_t>(text[i])) && ++count == n) return i + 1;
  }
  if (count == n - 1) return text.size() + 1;
  return std::nullopt;
}

std::string_view Token_View(int n, std::string_view text, const Delimiter_Set& delims) {
  if (n <= 0) return std::string_view();  // also keeps n - 1 from overflowing
  auto a = Delimiter_Pos(n - 1, text, delims);
  auto b = Delimiter_Pos(n, text, delims);
  // Adjacent delimiters leave nothing between them: field 2 of "a,,b" has *a = 2 and *b = 3.
  if (!a || !b || *b < *a + 2) return std::string_view();
  return text.substr(*a, *b - *a - 1);
}

std::string Get_Token(int n, std::string_view text, const Delimiter_Set& delims) {
  return std::string(Token_View(n, text, delims));
}

}  // namespace tq
