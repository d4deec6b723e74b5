/*
 * Writes a local time plus an offset in days as an HTTP date in GMT, by way of a floating-point
 * date-time value.
 */
#include "misc/Http_Date.h"

#include <cstdio>

#include "Misc_Utilities.h"

namespace tq {
namespace {

// English always: the date goes into HTTP headers, whatever the user's locale.
constexpr const char* kDay_Names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonth_Names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string Http_Date(const Local_Time& now, double offset_days, const Zone_Info& zone) {
  // The offset counts in days, so 0.5 adds twelve hours; a total bias of -60 minutes then turns
  // 13:25:31 local into 12:25:31 GMT.
  const double utc = Local_To_Utc(Encode_Date_Time(now) + offset_days, zone);
  const Local_Time t = Decode_Date_Time(utc);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %d %02d:%02d:%02d GMT", kDay_Names[Day_Of_Week(utc)],
                t.day, kMonth_Names[t.month - 1], t.year, t.hour, t.minute, t.second);
  return buf;
}

std::string Http_Date(Platform& platform, double offset_days) {
  return Http_Date(platform.Local_Now(), offset_days, platform.Current_Zone());
}

}  // namespace tq
