#include "dates/Date_Time.h"

#include <cmath>

namespace tq {
namespace {

constexpr int64_t kMs_Per_Day = 86400000;
// Beyond about a million years either way a value is no date; decoding gives day 0.
constexpr double kMax_Days = 4e8;

// Days from 1970-01-01 of a proleptic Gregorian date (any month and day counts
// roll over arithmetically).
int64_t Days_From_Civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Days from 1970-01-01 to 1899-12-30, the day 0 of date-time values.
const int64_t kDay_Zero = Days_From_Civil(1899, 12, 30);

// The day number and the millisecond of the day of a value, rounded to the
// millisecond. Below day 0 the whole-day part counts down while the fraction
// still runs forward through the day: -1.25 is 1899-12-29 06:00.
void Split(double value, int64_t& day, int64_t& ms) {
  if (!(std::fabs(value) <= kMax_Days)) value = 0;
  const double whole = std::trunc(value);
  day = static_cast<int64_t>(whole);
  ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMs_Per_Day));
  if (ms >= kMs_Per_Day) {
    ms -= kMs_Per_Day;
    ++day;
  }
}

}  // namespace

void Civil_From_Days(int64_t z, Local_Time& t) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
}

double Encode_Date_Time(const Local_Time& t) {
  const int64_t day = Days_From_Civil(t.year, t.month, t.day) - kDay_Zero;
  const int64_t ms = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  const double fraction = static_cast<double>(ms) / static_cast<double>(kMs_Per_Day);
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

Local_Time Decode_Date_Time(double value) {
  int64_t day = 0, ms = 0;
  Split(value, day, ms);
  Local_Time t;
  Civil_From_Days(day + kDay_Zero, t);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

int Day_Of_Week(double value) {
  int64_t day = 0, ms = 0;
  Split(value, day, ms);
  // Day 0 was a Saturday.
  return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

double Local_To_Utc(double value, const Zone_Info& zone) {
  int64_t minutes = 0;
  switch (zone.result) {
    case Zone_Info::Standard: minutes = int64_t{zone.bias} + zone.standard_bias; break;
    case Zone_Info::Daylight: minutes = int64_t{zone.bias} + zone.daylight_bias; break;
    default: return value;
  }
  return value + static_cast<double>(minutes) / 1440.0;
}

}  // namespace tq
