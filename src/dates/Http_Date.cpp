/*
 * Builds the GMT date text of HTTP headers along two separate routes. The first adds a day offset
 * to a local calendar time as a floating-point date-time value, shifts it by the zone and decodes
 * it again. The second counts whole seconds from 1970 in unsigned integers and needs neither zone
 * nor clock.
 */
#include "dates/Http_Date.h"

#include <cstdio>

#include "dates/Date_Time.h"

namespace tq {
namespace {

// English always: the date goes into HTTP headers, whatever the user's locale.
constexpr const char* kDay_Names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonth_Names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string Http_Date(const Local_Time& now, double offset_days, const Zone_Info& zone) {
  const double utc = Local_To_Utc(Encode_Date_Time(now) + offset_days, zone);
  const Local_Time t = Decode_Date_Time(utc);
  char buf[64];
  // The weekday and the calendar fields both come from utc through the same rounding to the
  // millisecond, so a value rounded up past midnight moves both together.
  std::snprintf(buf, sizeof buf, "%s, %02d %s %d %02d:%02d:%02d GMT", kDay_Names[Day_Of_Week(utc)],
                t.day, kMonth_Names[t.month - 1], t.year, t.hour, t.minute, t.second);
  return buf;
}

std::string Http_Date(Platform& platform, double offset_days) {
  return Http_Date(platform.Local_Now(), offset_days, platform.Current_Zone());
}

std::string Http_Date_Of_Seconds(uint64_t seconds, uint32_t extra_seconds) {
  constexpr uint64_t kDay = 86400;
  // Days and seconds apart, so that no sum passes 64 bits.
  uint64_t days = seconds / kDay;
  // May pass one day: 86399 + 2 gives 86401, which carries a day and leaves second 1.
  uint64_t in_day = seconds % kDay + extra_seconds;
  days += in_day / kDay;
  in_day %= kDay;
  // The Gregorian date of a day count, in whole 400-year eras that start on 1 March 0000.
  const uint64_t from_era_start = days + 719468;
  const uint64_t era = from_era_start / 146097;
  const uint64_t day_of_era = from_era_start % 146097;
  const uint64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  // Counted from 1 March, so that a leap day comes last: 12849 days (7 March 2005) give era 5,
  // year_of_era 5 and day_of_year 6.
  const uint64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const uint64_t month_from_march = (5 * day_of_year + 2) / 153;
  const unsigned day = static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const unsigned month =
      static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February end the March-based year, so they take the next calendar year.
  const uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  const unsigned week_day = static_cast<unsigned>((days + 4) % 7);  // 1970-01-01 was a Thursday
  const unsigned hour = static_cast<unsigned>(in_day / 3600);
  const unsigned minute = static_cast<unsigned>(in_day / 60 % 60);
  const unsigned second = static_cast<unsigned>(in_day % 60);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s, %02u %s %llu %02u:%02u:%02u GMT", kDay_Names[week_day], day,
                kMonth_Names[month - 1], static_cast<unsigned long long>(year), hour, minute,
                second);
  return buf;
}

}  // namespace tq
