// The shared text routines against what their contracts state: Set_From_Text,
// Get_Token (with Get_Directive_Arg), Int_Or_Default, Format_Grouped and Url_Escape.
// Byte 0 picks the routine (its value modulo 5); the rest of the input is its argument.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Misc_Utilities.h"
#include "passes/Get_Directive_Arg.h"
#include "support/Line_Model.h"
#include "text/Line_List.h"
#include "text/String_Utilities.h"
#include "text/Text_Ops.h"

namespace {

void Fail(const char* routine, const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %s; input \"", routine, what);
  for (unsigned char c : input) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
      std::fputc(c, stderr);
    else
      std::fprintf(stderr, "\\x%02X", c);
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

// Each input byte as one of a few symbols (the low bits of the input's first byte say
// whether it is mapped at all), so that the bytes the routine looks at are common.
std::string Mapped(std::string_view input, std::string_view symbols, bool raw) {
  if (raw) return std::string(input);
  std::string out;
  for (char c : input) out += symbols[static_cast<uint8_t>(c) % symbols.size()];
  return out;
}

// ---- Set_From_Text ----------------------------------------------------------

void Check_List(const tq::Line_List& list, const std::vector<std::string>& want, const char* what,
                std::string_view input) {
  if (list.Line_Count() != want.size()) Fail("Set_From_Text", what, input);
  for (size_t i = 0; i < want.size(); ++i) {
    const std::string line = list.Get_Line(i);
    if (line != want[i]) Fail("Set_From_Text", what, input);
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      Fail("Set_From_Text", "a line holds CR, LF or NUL", input);
  }
  if (list.Get_Joined_Text() != tq::testing::Model_Join(want)) Fail("Get_Joined_Text", what, input);
}

void Fuzz_Set_From_Text(std::string_view input, bool raw) {
  const std::string text = Mapped(input, std::string_view("ab\r\n\0 |", 7), raw);
  const std::vector<std::string> want = tq::testing::Model_Split(text);
  tq::Line_List list;
  list.Set_From_Text(std::string_view(text));
  Check_List(list, want, "split differs from the stated algorithm", text);
  if (tq::Canonical_Joined_Text(text) != list.Get_Joined_Text())
    Fail("Canonical_Joined_Text", "differs from the joined list", text);
  tq::Line_List moved;
  moved.Set_From_Text(std::string(text));
  Check_List(moved, want, "split of a moved text differs", text);
  // The lines of a loaded list hold no break: normalising leaves them alone.
  moved.Normalise_Lines();
  Check_List(moved, want, "Normalise_Lines changed a split list", text);

  // Lines without CR, LF or NUL (the text cut at "|" and stripped of breaks) round-trip
  // through their joined text, empty lines at the end included.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '|')
      lines.emplace_back();
    else if (c != '\r' && c != '\n' && c != '\0')
      lines.back() += c;
  }
  if (text.empty()) lines.clear();
  tq::Line_List round;
  round.Set_From_Text(tq::testing::Model_Join(lines));
  Check_List(round, lines, "joined lines do not split back", text);
}

// ---- Get_Token and Get_Directive_Arg --------------------------------------------

void Fuzz_Get_Token(std::string_view input, bool raw) {
  // Byte 0 of the argument chooses the set: "%" and ";", or its next bytes up to the first "|".
  std::string members = "%;";
  if (!input.empty() && (input[0] & 1)) {
    const size_t bar = input.find('|', 1);
    members = std::string(input.substr(1, bar == std::string_view::npos ? 0 : bar - 1));
    input.remove_prefix(bar == std::string_view::npos ? input.size() : bar + 1);
  } else if (!input.empty()) {
    input.remove_prefix(1);
  }
  const std::string text = Mapped(input, std::string_view("%;a b\"'", 7), raw);
  const tq::Delimiter_Set set = tq::Make_Delimiter_Set(members);
  std::vector<size_t> delims;  // 0-based positions of the delimiters
  for (size_t i = 0; i < text.size(); ++i)
    if (set.test(static_cast<uint8_t>(text[i]))) delims.push_back(i);
  const int k = static_cast<int>(delims.size());

  // Fields 1 to k+1 with the delimiters between them give back the text, each field the bytes
  // between its two delimiters; other field numbers give the empty text. Every field is a
  // scan of the text: a long text with many fields has its first and last 64 looked at.
  const bool all_fields = text.size() * static_cast<size_t>(k + 1) <= (size_t{1} << 20);
  std::string rebuilt;
  for (int n = 1; n <= k + 1; ++n) {
    if (!all_fields && n > 64 && n <= k + 1 - 64) continue;
    const std::string field = tq::Get_Token(n, text, set);
    const size_t from = n == 1 ? 0 : delims[static_cast<size_t>(n - 2)] + 1;
    const size_t to = n == k + 1 ? text.size() : delims[static_cast<size_t>(n - 1)];
    if (std::string_view(text).substr(from, to - from) != field)
      Fail("Get_Token", "a field is not the bytes between its delimiters", text);
    rebuilt += field;
    if (n <= k) rebuilt += text[delims[static_cast<size_t>(n - 1)]];
  }
  if (all_fields && rebuilt != text) Fail("Get_Token", "the fields do not make up the text", text);
  for (int n : {0, -1, k + 2, k + 3, INT32_MAX, INT32_MIN})
    if (!tq::Get_Token(n, text, set).empty())
      Fail("Get_Token", "a field outside 1..k+1 is not empty", text);
  for (int n : {-1, 0, k, k + 1, k + 2, INT32_MAX, INT32_MIN}) {
    const std::optional<size_t> pos = tq::Delimiter_Pos(n, text, set);
    std::optional<size_t> want;
    if (n <= 0)
      want = 0;
    else if (n <= k)
      want = delims[static_cast<size_t>(n - 1)] + 1;
    else if (n == k + 1)
      want = text.size() + 1;
    if (pos != want) Fail("Delimiter_Pos", "wrong position", text);
  }

  // The argument of a directive line never holds "%" or ";".
  const std::string arg = tq::Get_Directive_Arg(text);
  if (arg.find_first_of("%;") != std::string::npos) Fail("Get_Directive_Arg", "holds % or ;", text);
  if (tq::Directive_Arg_View(text) != arg)
    Fail("Directive_Arg_View", "differs from Get_Directive_Arg", text);
}

// ---- Int_Or_Default -----------------------------------------------------------

// The number text spells, read by the stated form, or nullopt.
std::optional<int32_t> Number_As_Stated(std::string_view t) {
  size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  t.remove_prefix(i);
  auto all_of = [](std::string_view s, const char* set) {
    return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
  };
  std::string_view hex;
  bool is_hex = false;
  if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') {
    hex = t.substr(1);
    is_hex = true;
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    hex = t.substr(2);
    is_hex = true;
  }
  if (is_hex) {
    if (!all_of(hex, "0123456789abcdefABCDEF")) return std::nullopt;
    const size_t first = hex.find_first_not_of('0');
    const std::string_view significant = first == std::string_view::npos ? "" : hex.substr(first);
    if (significant.size() > 8) return std::nullopt;
    const unsigned long v =
        significant.empty() ? 0 : std::strtoul(std::string(significant).c_str(), nullptr, 16);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (!all_of(t, "0123456789")) return std::nullopt;
  const size_t first = t.find_first_not_of('0');
  const std::string_view significant = first == std::string_view::npos ? "" : t.substr(first);
  if (significant.size() > 10) return std::nullopt;
  long long v =
      significant.empty() ? 0 : std::strtoll(std::string(significant).c_str(), nullptr, 10);
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

void Fuzz_Int_Or_Default(std::string_view input, bool raw) {
  int32_t fallback = 9;
  if (input.size() >= 4) {
    std::memcpy(&fallback, input.data(), 4);
    input.remove_prefix(4);
  }
  const std::string text = Mapped(input, std::string_view(" +-$xX0123456789aFg\t", 20), raw);
  // Two defaults tell "the default" from "a number equal to it".
  const int32_t other = static_cast<int32_t>(static_cast<uint32_t>(fallback) ^ 1u);
  const int32_t a = tq::Int_Or_Default(text, fallback), b = tq::Int_Or_Default(text, other);
  const std::optional<int32_t> want = Number_As_Stated(text);
  if (want ? a != *want || b != *want : a != fallback || b != other)
    Fail("Int_Or_Default",
         want ? "wrong number" : "a text that is no number did not give the default", text);
}

// ---- Format_Grouped -----------------------------------------------------------

void Fuzz_Format_Grouped(std::string_view input) {
  uint8_t head[16] = {};
  std::memcpy(head, input.data(), std::min(input.size(), sizeof head));
  int32_t decimals;
  std::memcpy(&decimals, head, 4);
  if (!(head[4] & 0x80)) decimals = static_cast<int8_t>(head[4] & 0x7F) - 2;  // mostly -2 to 20
  int64_t mantissa;
  std::memcpy(&mantissa, head + 8, 8);
  const int scale = static_cast<int8_t>(head[5]);
  // An integer, a decimal fraction, or a binary one, made in long double and then taken as the
  // double that Format_Grouped is given: the checks below are of that double.
  long double made;
  switch (head[6] % 3) {
    case 0: made = static_cast<long double>(mantissa); break;
    case 1:
      made = static_cast<long double>(mantissa) / std::pow(10.0L, std::abs(scale) % 24);
      break;
    default: made = std::ldexp(static_cast<long double>(mantissa), scale % 72 - 64); break;
  }
  if (head[6] % 7 == 6) made = made * 1e18L;  // past what the system formats: no result stated
  const long double value = static_cast<double>(made);
  static const char kSeparators[] = {',', '.', ' ', '\'', '\xA0', '_'};
  tq::Locale_Settings locale;
  locale.thousands_separator = kSeparators[head[7] % 6];
  locale.decimal_separator =
      kSeparators[(head[7] % 6 + 1 + head[7] / 6 % 5) % 6];  // never the same
  const std::string out = tq::Format_Grouped(decimals, static_cast<double>(value), locale);
  if (!std::isfinite(value) || std::fabs(value) >= 1e18L) return;
  const size_t d = decimals >= 0 && decimals <= 18 ? static_cast<size_t>(decimals) : 2;

  // Form: "-"?, digits grouped by three from the right, then the separator and d digits.
  std::string_view rest(out);
  const bool minus = !rest.empty() && rest[0] == '-';
  if (minus) rest.remove_prefix(1);
  std::string_view whole = rest, fraction;
  if (d > 0) {
    if (rest.size() < d + 1 || rest[rest.size() - d - 1] != locale.decimal_separator)
      Fail("Format_Grouped", "no decimal separator before d digits", out);
    whole = rest.substr(0, rest.size() - d - 1);
    fraction = rest.substr(rest.size() - d);
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos)
      Fail("Format_Grouped", "a decimal is not a digit", out);
  }
  std::string int_digits;
  for (size_t i = 0; i < whole.size(); ++i) {
    const size_t from_right = whole.size() - i;  // 1 for the last byte
    if (from_right % 4 == 0) {
      if (whole[i] != locale.thousands_separator || i == 0) Fail("Format_Grouped", "grouping", out);
    } else {
      if (whole[i] < '0' || whole[i] > '9') Fail("Format_Grouped", "grouping", out);
      int_digits += whole[i];
    }
  }
  if (int_digits.empty() || (int_digits.size() > 1 && int_digits[0] == '0'))
    Fail("Format_Grouped", "integer part empty or with a leading zero", out);
  const bool zero = int_digits == "0" && fraction.find_first_not_of('0') == std::string_view::npos;
  if (minus != (std::signbit(value) && !zero)) Fail("Format_Grouped", "sign", out);

  // The digits: those of an integer exactly; otherwise within half a unit of the last place,
  // the rounding being decided on 18 significant digits.
  const long double magnitude = std::fabs(value);
  if (magnitude == std::floor(magnitude)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(magnitude));
    if (int_digits != buf || fraction.find_first_not_of('0') != std::string_view::npos)
      Fail("Format_Grouped", "the digits are not the number's digits", out);
  } else {
    const long double shown =
        std::strtold((int_digits + "." + std::string(fraction)).c_str(), nullptr);
    const long double half_unit = 0.5L * std::pow(10.0L, -static_cast<long double>(d));
    if (std::fabs(shown - magnitude) >
        half_unit * (1 + 1e-12L) + (magnitude + shown) * 1e-17L + 1e-30L)
      Fail("Format_Grouped", "not the value rounded to d places", out);
  }
}

// ---- Url_Escape -----------------------------------------------------------------

bool Url_Safe(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c != 0 && std::strchr("*+-./@_", c) != nullptr);
}

void Fuzz_Url_Escape(std::string_view input) {
  const std::string out = tq::Url_Escape(input);
  // Only safe bytes and "%" with two upper-case hex digits of a byte that is not safe;
  // decoding gives back the text.
  std::string decoded;
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '%') {
      if (i + 2 >= out.size()) Fail("Url_Escape", "a cut escape", input);
      const int hi = hex(out[i + 1]), lo = hex(out[i + 2]);
      if (hi < 0 || lo < 0)
        Fail("Url_Escape", "an escape without two upper-case hex digits", input);
      const auto b = static_cast<unsigned char>(hi * 16 + lo);
      if (Url_Safe(b)) Fail("Url_Escape", "a safe byte escaped", input);
      decoded += static_cast<char>(b);
      i += 2;
    } else if (Url_Safe(c)) {
      decoded += static_cast<char>(c);
    } else {
      Fail("Url_Escape", "a byte that may not stand in the output", input);
    }
  }
  if (decoded != input) Fail("Url_Escape", "does not decode back", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view arg(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool raw = (data[0] / 5) % 2 == 1;
  switch (data[0] % 5) {
    case 0: Fuzz_Set_From_Text(arg, raw); break;
    case 1: Fuzz_Get_Token(arg, raw); break;
    case 2: Fuzz_Int_Or_Default(arg, raw); break;
    case 3: Fuzz_Format_Grouped(arg); break;
    default: Fuzz_Url_Escape(arg); break;
  }
  return 0;
}
