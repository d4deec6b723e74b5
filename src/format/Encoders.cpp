#include "format/Encoders.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tq {
namespace {

constexpr char kHex_Digits[] = "0123456789ABCDEF";

constexpr std::array<bool, 256> Make_Url_Safe() {
  std::array<bool, 256> safe{};
  for (int c = '0'; c <= '9'; ++c) safe[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) safe[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) safe[c] = true;
  for (char c : {'*', '+', '-', '.', '/', '@', '_'}) safe[static_cast<unsigned char>(c)] = true;
  return safe;
}
constexpr std::array<bool, 256> kUrl_Safe = Make_Url_Safe();

// The decimal digits of a printf conversion, everything else (sign, the
// locale's decimal point) skipped, so the process locale cannot leak in.
std::string Digits_Of(const char* text) {
  std::string digits;
  for (const char* p = text; *p != '\0' && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  return digits;
}

// The digits of round(magnitude * 10^d), the rounding decided on the first 18
// significant digits of magnitude (0 <= magnitude < 1e18). A double's decimal expansion is
// finite, so the C library writes those digits exactly.
std::string Scaled_Digits(double magnitude, int d) {
  if (magnitude == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", magnitude);
  std::string mantissa = Digits_Of(buf);  // 18 digits: m ~ 0.mantissa * 10^(exp + 1)
  const char* e = buf;
  while (*e != '\0' && *e != 'e' && *e != 'E') ++e;
  int exp = 0;
  if (*e != '\0') std::sscanf(e + 1, "%d", &exp);
  // The number of mantissa digits that lie at or above the place 10^-d.
  int keep = exp + d + 1;
  const int n = static_cast<int>(mantissa.size());
  if (keep >= n) return mantissa + std::string(static_cast<size_t>(keep - n), '0');
  if (keep < 0) return "0";
  bool up = mantissa[static_cast<size_t>(keep)] >= '5';
  std::string kept = mantissa.substr(0, static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<size_t>(i)];
  }
  return kept.empty() ? "0" : kept;
}

// The digits of magnitude (at least 1e18, so a whole number) followed by d zeros, exact for
// every double.
std::string Large_Scaled_Digits(double magnitude, int d) {
  int n = std::snprintf(nullptr, 0, "%.0f", magnitude);
  std::string buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), "%.0f", magnitude);
  return Digits_Of(buf.c_str()) + std::string(static_cast<size_t>(d), '0');
}

}  // namespace

std::string Byte_To_Hex(uint8_t b) {
  return std::string{kHex_Digits[b >> 4], kHex_Digits[b & 0x0F]};
}

std::string Word_To_Hex(uint16_t w) {
  return Byte_To_Hex(static_cast<uint8_t>(w >> 8)) + Byte_To_Hex(static_cast<uint8_t>(w & 0xFF));
}

std::string Url_Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (kUrl_Safe[b]) {
      out += c;
    } else {
      out += '%';
      out += Byte_To_Hex(b);
    }
  }
  return out;
}

std::string Format_Grouped(int32_t decimals, double value, const Locale_Settings& locale) {
  const int d = decimals >= 0 && decimals <= 18 ? decimals : 2;
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const double magnitude = std::fabs(value);
  std::string digits =
      magnitude < 1e18 ? Scaled_Digits(magnitude, d) : Large_Scaled_Digits(magnitude, d);
  if (digits.size() < static_cast<size_t>(d) + 1)
    digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
  const size_t int_len = digits.size() - static_cast<size_t>(d);

  std::string out;
  if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out += '-';
  for (size_t i = 0; i < int_len; ++i) {
    if (i > 0 && (int_len - i) % 3 == 0) out += locale.thousands_separator;
    out += digits[i];
  }
  if (d > 0) {
    out += locale.decimal_separator;
    out.append(digits, int_len, std::string::npos);
  }
  return out;
}

}  // namespace tq
