/*
 * Checks the hexadecimal, URL-escape and digit-grouping functions of the encoders against tables
 * of expected texts. The hex functions are tested on their own rows, and the byte-by-byte escape
 * test then builds its expected texts with Byte_To_Hex, so a fault there shows in both. The
 * grouping rows are run by one helper, called once under the process locale as it stands and once
 * by a fixture that switches the numeric locale to German and puts the old one back. Values that
 * do not fit a table, such as infinities and the largest double, have tests of their own.
 */
#include "format/Encoders.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace tq {
namespace {

TEST(Hex, Byte_And_Word) {
  struct Case {
    unsigned value;
    bool word;
    const char* hex;
  };
  // 0x00E4 and 0xE400 hold the same two bytes in opposite order, so a swap of high and low byte
  // fails. The zero rows fix the padding: two digits for a byte, four for a word.
  const Case cases[] = {
      {0, false, "00"},       {10, false, "0A"},      {0x5F, false, "5F"},
      {0xA0, false, "A0"},    {255, false, "FF"},     {0, true, "0000"},
      {0x0C07, true, "0C07"}, {0x00E4, true, "00E4"}, {0xE400, true, "E400"},
      {0xFFFF, true, "FFFF"}, {0x1234, true, "1234"},
  };
  for (const auto& c : cases) {
    std::string got = c.word ? Word_To_Hex(static_cast<uint16_t>(c.value))
                             : Byte_To_Hex(static_cast<uint8_t>(c.value));
    EXPECT_EQ(got, c.hex) << "value " << c.value;
  }
}

TEST(Url_Escape, Table) {
  struct Case {
    // A std::string, not a pointer, so that the row built with length 3 keeps its zero byte; read
    // as a C string, "a\0b" would end after the "a".
    std::string text;
    const char* escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"*+-./@_", "*+-./@_"},
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"~user", "%7Euser"},
      {"?q=1&r", "%3Fq%3D1%26r"},
      {"C:\\dir\\f.tq", "C%3A%5Cdir%5Cf.tq"},
      {"a,b", "a%2Cb"},
      {"\"'()!#$", "%22%27%28%29%21%23%24"},
      {"[\\]^`{|}", "%5B%5C%5D%5E%60%7B%7C%7D"},
      {"<;>", "%3C%3B%3E"},
      {"\xE4\xFF\x80\x7F", "%E4%FF%80%7F"},
      {std::string("a\0b", 3), "a%00b"},
      {"\t\r\n", "%09%0D%0A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Url_Escape(c.text), c.escaped) << "text \"" << c.text << '"';
}

// Every byte is either one of the 69 safe bytes, copied, or escaped as three.
TEST(Url_Escape, Every_Byte) {
  const std::string safe = "*+-./0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  // 5 signs, 10 digits, "@", 26 capitals, "_" and 26 small letters make 69. A character lost from
  // the list stops the test here instead of showing up as a wrong expectation below.
  ASSERT_EQ(safe.size(), 69u);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const std::string text(1, static_cast<char>(b));
    // Searching for a char also works for byte 0, which is not found in the list and so expects
    // "%00"; a blank (32) expects "%20".
    const std::string expected = safe.find(static_cast<char>(b)) != std::string::npos
                                     ? text
                                     : "%" + Byte_To_Hex(static_cast<uint8_t>(b));
    EXPECT_EQ(Url_Escape(text), expected) << "byte " << b;
  }
}

struct Grouped_Case {
  // 0 to 18 are taken as given; the rows with -1, 19 and INT32_MIN expect two decimals instead.
  int32_t decimals;
  // Halves round away from zero (2.5 to "3", -2.5 to "-3"), and a value that rounds to zero loses
  // its minus sign (-0.4 gives "0").
  double value;
  char thousands, decimal;
  const char* text;
};

// Rows shared by the plain test and the one run under a foreign process locale.
const Grouped_Case kGrouped_Cases[] = {
    {0, 0.0, ',', '.', "0"},
    {0, 999.0, ',', '.', "999"},
    {0, 1000.0, ',', '.', "1,000"},
    {0, 1234567.0, ',', '.', "1,234,567"},
    {0, 123456.0, ',', '.', "123,456"},
    {0, -1.0, ',', '.', "-1"},
    {0, -1234.0, ',', '.', "-1,234"},
    {0, 0.5, ',', '.', "1"},
    {0, 2.5, ',', '.', "3"},
    {0, -2.5, ',', '.', "-3"},
    {0, -0.4, ',', '.', "0"},
    {0, -0.0, ',', '.', "0"},
    {0, 999.5, ',', '.', "1,000"},
    {0, 1234567.0, '.', ',', "1.234.567"},
    {2, 1234.5, ',', '.', "1,234.50"},
    {2, 1234.5, '.', ',', "1.234,50"},
    {2, 0.0, ',', '.', "0.00"},
    {2, 0.005, ',', '.', "0.01"},
    {2, 0.004, ',', '.', "0.00"},
    {2, -0.004, ',', '.', "0.00"},
    {2, -0.005, ',', '.', "-0.01"},
    {2, 0.125, ',', '.', "0.13"},
    // The rounding is decided on 18 digits of the double: just below the half by more than
    // that (2.675, 999999.995), just below it by less (1000.005), just above it (9999.995).
    {2, 1.005, ',', '.', "1.00"},
    {2, 2.675, ',', '.', "2.67"},
    {2, 999999.995, ',', '.', "999,999.99"},
    {2, 1000.005, ',', '.', "1,000.01"},
    {2, 9999.995, ',', '.', "10,000.00"},
    {2, -9999.995, '.', ',', "-10.000,00"},
    {-1, 1234.5, ',', '.', "1,234.50"},
    {19, 1234.5, ',', '.', "1,234.50"},
    {INT32_MIN, 1.0, ',', '.', "1.00"},
    {1, 0.05, ',', '.', "0.1"},
    {3, 1.0, ',', '.', "1.000"},
    {4, 0.00005, ',', '.', "0.0001"},
    {5, 0.000004, ',', '.', "0.00000"},
    {18, 0.5, ',', '.', "0.500000000000000000"},
    {18, 1e-18, ',', '.', "0.000000000000000001"},
    {18, 123.0, ',', '.', "123.000000000000000000"},
    {0, 1e-300, ',', '.', "0"},
    // Whole numbers are exact up to 2^53 and beyond it as the double they are: 2^53 + 1,
    // 10^18 - 1, 2^63 - 1 and 2^64 - 1 are written as the doubles nearest them.
    {0, 5000000000.0, ',', '.', "5,000,000,000"},
    {0, 4294967296.0, ',', '.', "4,294,967,296"},
    {0, 9007199254740991.0, ',', '.', "9,007,199,254,740,991"},
    {0, 9007199254740993.0, ',', '.', "9,007,199,254,740,992"},
    {0, 999999999999999999.0, ',', '.', "1,000,000,000,000,000,000"},
    {0, 999999999999999872.0, ',', '.', "999,999,999,999,999,872"},
    {0, 1e18, ',', '.', "1,000,000,000,000,000,000"},
    {0, 9223372036854775807.0, ',', '.', "9,223,372,036,854,775,808"},
    {0, 18446744073709551615.0, ',', '.', "18,446,744,073,709,551,616"},
    {0, -9223372036854775807.0, ',', '.', "-9,223,372,036,854,775,808"},
    {2, 5000000000.0, ',', '.', "5,000,000,000.00"},
    {2, 1e18, ',', '.', "1,000,000,000,000,000,000.00"},
    {0, 1e20, ',', '.', "100,000,000,000,000,000,000"},
};

void Check_Grouped_Cases() {
  for (const auto& c : kGrouped_Cases) {
    Locale_Settings locale;
    locale.thousands_separator = c.thousands;
    locale.decimal_separator = c.decimal;
    // The rows have no names, so the message gives the decimals and the expected text to find the
    // failing one; the loop goes on after a failure.
    EXPECT_EQ(Format_Grouped(c.decimals, c.value, locale), c.text)
        << "decimals " << c.decimals << ", expected " << c.text;
  }
}

TEST(Format_Grouped, Table) { Check_Grouped_Cases(); }

// A process locale with a decimal comma must not change the result.
class Format_Grouped_Foreign_Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the locale is changed, since a later setlocale call may overwrite the string
    // that old points to. It is also set before the skip below, because TearDown runs for a
    // skipped test too.
    saved_ = old != nullptr ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE") == nullptr)
      GTEST_SKIP() << "no German locale installed";
  }
  // The locale belongs to the whole process: left German, it would carry over into tests that run
  // later in it.
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  std::string saved_;
};

TEST_F(Format_Grouped_Foreign_Locale, Same_Results) { Check_Grouped_Cases(); }

TEST(Format_Grouped, Not_Finite) {
  const Locale_Settings locale;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Format_Grouped(0, std::numeric_limits<double>::quiet_NaN(), locale), "NaN");
  EXPECT_EQ(Format_Grouped(2, inf, locale), "INF");
  EXPECT_EQ(Format_Grouped(2, -inf, locale), "-INF");
}

// The largest double is formatted in full, without overrunning anything.
TEST(Format_Grouped, Largest_Value) {
  const Locale_Settings locale;
  const std::string text = Format_Grouped(0, std::numeric_limits<double>::max(), locale);
  // log10 of the largest double is about 308.25, so it has 309 digits; with (309 - 1) / 3 = 102
  // separators the text is 411 characters long.
  const size_t digits =
      static_cast<size_t>(std::floor(std::log10(std::numeric_limits<double>::max()))) + 1;
  EXPECT_EQ(text.size(), digits + (digits - 1) / 3);
  // Passes only if the default thousands separator is a comma, and rules out an exponent, a sign
  // or a decimal point.
  EXPECT_EQ(text.find_first_not_of("0123456789,"), std::string::npos);
}

}  // namespace
}  // namespace tq
