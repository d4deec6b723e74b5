// Hexadecimal digits, percent escaping and grouped numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace tq {

// Two upper-case hexadecimal digits, high half first.
std::string Byte_To_Hex(uint8_t b);
// Four upper-case hexadecimal digits, high byte first.
std::string Word_To_Hex(uint16_t w);
// Every byte outside the 69 URL-safe bytes written as "%" and two hex digits.
std::string Url_Escape(std::string_view text);
// value rounded to decimals places (0 to 18, else 2), halves away from zero, the rounding
// decided on its first 18 significant digits, with the locale's thousands separator between
// groups and its decimal separator. The text depends on the double alone, whatever the width
// of long double; every file size up to 2^53 bytes is a double.
std::string Format_Grouped(int32_t decimals, double value, const Locale_Settings& locale);

}  // namespace tq
