#include "dates/Date_Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace tq {

namespace {

// Calendar times compared and reported as text: "2005-03-07 14:25:31.250".
std::string Show(const Local_Time& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

constexpr double kMs = 1.0 / 86400000.0;

// Both directions: the value of a calendar time and the calendar time of the value.
TEST(Date_Time, Encode_And_Decode) {
  struct Case {
    Local_Time time;
    double value;
    int weekday;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0, 6},
      {{1899, 12, 30, 6, 0, 0, 0}, 0.25, 6},
      {{1899, 12, 31, 0, 0, 0, 0}, 1.0, 0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0, 1},
      {{1900, 2, 28, 0, 0, 0, 0}, 60.0, 3},  // 1900 is no leap year
      {{1900, 3, 1, 0, 0, 0, 0}, 61.0, 4},
      {{1970, 1, 1, 0, 0, 0, 0}, 25569.0, 4},
      {{2000, 2, 29, 12, 0, 0, 0}, 36585.5, 2},
      {{2004, 12, 31, 18, 0, 0, 0}, 38352.75, 5},
      {{2005, 3, 7, 0, 0, 0, 0}, 38418.0, 1},
      {{2005, 3, 7, 14, 25, 30, 0}, 38418.601041666667, 1},
      {{2005, 3, 7, 14, 25, 31, 250}, 38418.601056134259, 1},
      {{2005, 3, 7, 23, 59, 59, 999}, 38418.999999988426, 1},
      {{2100, 3, 1, 0, 0, 0, 0}, 73110.0, 1},
      {{9999, 12, 31, 23, 59, 59, 999}, 2958465.999999988426, 5},
      // Below day 0 the day counts down and the fraction still runs forward.
      {{1899, 12, 29, 0, 0, 0, 0}, -1.0, 5},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25, 5},
      {{1899, 12, 29, 18, 0, 0, 0}, -1.75, 5},
      {{1899, 1, 1, 0, 0, 0, 0}, -363.0, 0},
      {{1601, 1, 1, 0, 0, 0, 0}, -109205.0, 1},
      {{1601, 1, 1, 12, 0, 0, 0}, -109205.5, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Encode_Date_Time(c.time), c.value, 1e-9) << Show(c.time);
    EXPECT_EQ(Show(Decode_Date_Time(c.value)), Show(c.time)) << "value " << c.value;
    EXPECT_EQ(Day_Of_Week(c.value), c.weekday) << Show(c.time);
  }
}

// Every millisecond survives the round trip, far from day 0 too.
TEST(Date_Time, Millisecond_Round_Trip) {
  const Local_Time days[] = {{2005, 3, 7}, {9999, 12, 31}, {1601, 1, 1}, {1970, 1, 1}};
  for (const Local_Time& day : days) {
    for (int ms = 0; ms < 86400000; ms += 997) {
      Local_Time t = day;
      t.hour = ms / 3600000;
      t.minute = ms / 60000 % 60;
      t.second = ms / 1000 % 60;
      t.millisecond = ms % 1000;
      ASSERT_EQ(Show(Decode_Date_Time(Encode_Date_Time(t))), Show(t));
    }
  }
}

// Decoding rounds to the nearest millisecond, carrying into the next day.
TEST(Date_Time, Decode_Rounds) {
  struct Case {
    double value;
    Local_Time time;
    int weekday;
  };
  const Case cases[] = {
      {38418.0 + 0.4 * kMs, {2005, 3, 7, 0, 0, 0, 0}, 1},
      {38418.0 + 0.6 * kMs, {2005, 3, 7, 0, 0, 0, 1}, 1},
      {38418.0 + 1000.6 * kMs, {2005, 3, 7, 0, 0, 1, 1}, 1},
      {38419.0 - 0.3 * kMs, {2005, 3, 8, 0, 0, 0, 0}, 2},
      {38419.0 - 0.7 * kMs, {2005, 3, 7, 23, 59, 59, 999}, 1},
      {38352.0 + 86399999.8 * kMs, {2005, 1, 1, 0, 0, 0, 0}, 6},
      {-1.0 - 86399999.8 * kMs, {1899, 12, 30, 0, 0, 0, 0}, 6},
      // Whole-day part zero: a negative fraction reads as the same time of day 0.
      {-0.25, {1899, 12, 30, 6, 0, 0, 0}, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Decode_Date_Time(c.value)), Show(c.time)) << "value " << c.value;
    EXPECT_EQ(Day_Of_Week(c.value), c.weekday) << "value " << c.value;
  }
}

// Values that are no date decode to day 0 instead of overflowing.
TEST(Date_Time, Decode_Out_Of_Range) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -1e300, 1e18};
  for (double v : values) {
    EXPECT_EQ(Show(Decode_Date_Time(v)), Show(Local_Time{})) << "value " << v;
    EXPECT_EQ(Day_Of_Week(v), 6) << "value " << v;
  }
}

TEST(Local_To_Utc, Table) {
  struct Case {
    const char* name;
    Zone_Info zone;
    double shift_hours;
  };
  const Case cases[] = {
      {"standard east", {Zone_Info::Standard, -60, 0, -60}, -1.0},
      {"daylight east", {Zone_Info::Daylight, -60, 0, -60}, -2.0},
      {"daylight west", {Zone_Info::Daylight, 300, 0, -60}, 4.0},
      {"standard west", {Zone_Info::Standard, 300, 0, -60}, 5.0},
      {"standard bias counts", {Zone_Info::Standard, 300, 30, -60}, 5.5},
      {"half hour", {Zone_Info::Standard, -330, 0, 0}, -5.5},
      {"unknown uses no bias", {Zone_Info::Unknown, -60, 0, -60}, 0.0},
      {"failed uses no bias", {Zone_Info::Failed, -60, 0, -60}, 0.0},
      {"extreme biases", {Zone_Info::Standard, INT32_MAX, INT32_MAX, 0}, 2.0 * INT32_MAX / 60.0},
  };
  const double value = 38418.601056134259;
  for (const auto& c : cases)
    EXPECT_NEAR(Local_To_Utc(value, c.zone) - value, c.shift_hours / 24.0, 1e-9) << c.name;
}

}  // namespace
}  // namespace tq
