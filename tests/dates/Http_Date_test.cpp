#include "dates/Http_Date.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "dates/Date_Time.h"
#include "support/Fake_Platform.h"

namespace tq {
namespace {

const Zone_Info kBerlin_Winter{Zone_Info::Standard, -60, 0, -60};
const Zone_Info kBerlin_Summer{Zone_Info::Daylight, -60, 0, -60};
const Zone_Info kIndia{Zone_Info::Standard, -330, 0, 0};
const Zone_Info kNew_York_Winter{Zone_Info::Standard, 300, 0, -60};
const Zone_Info kNew_York_Summer{Zone_Info::Daylight, 300, 0, -60};
const Zone_Info kNo_Zone{Zone_Info::Failed, -60, 0, -60};
const Zone_Info kUnknown{Zone_Info::Unknown, -60, 0, -60};
const Local_Time kMonday{2005, 3, 7, 14, 25, 31, 250};

TEST(Http_Date, Table) {
  struct Case {
    const char* name;
    Local_Time now;
    double offset_days;
    Zone_Info zone;
    const char* date;
  };
  const Case cases[] = {
      {"east, no offset", kMonday, 0, kBerlin_Winter, "Mon, 07 Mar 2005 13:25:31 GMT"},
      {"fractional offset", kMonday, 1.666, kBerlin_Winter, "Wed, 09 Mar 2005 05:24:33 GMT"},
      {"negative offset", kMonday, -1.5, kBerlin_Winter, "Sun, 06 Mar 2005 01:25:31 GMT"},
      {"offset into next month", kMonday, 30, kBerlin_Winter, "Wed, 06 Apr 2005 13:25:31 GMT"},
      {"back into the old year",
       {2005, 1, 1, 0, 30, 0, 0},
       0,
       kBerlin_Winter,
       "Fri, 31 Dec 2004 23:30:00 GMT"},
      {"half-hour zone", kMonday, 0, kIndia, "Mon, 07 Mar 2005 08:55:31 GMT"},
      {"half-hour zone, old year",
       {2005, 1, 1, 3, 0, 0, 0},
       0,
       kIndia,
       "Fri, 31 Dec 2004 21:30:00 GMT"},
      {"west, into the new year",
       {2004, 12, 31, 20, 0, 0, 0},
       0,
       kNew_York_Winter,
       "Sat, 01 Jan 2005 01:00:00 GMT"},
      {"milliseconds dropped, not rounded",
       {2004, 12, 31, 18, 59, 59, 999},
       0,
       kNew_York_Winter,
       "Fri, 31 Dec 2004 23:59:59 GMT"},
      {"daylight east",
       {2005, 7, 1, 1, 15, 0, 0},
       0,
       kBerlin_Summer,
       "Thu, 30 Jun 2005 23:15:00 GMT"},
      {"daylight west",
       {2005, 7, 4, 22, 0, 0, 0},
       0,
       kNew_York_Summer,
       "Tue, 05 Jul 2005 02:00:00 GMT"},
      {"west, onto the day after a leap day",
       {2004, 2, 29, 23, 30, 0, 0},
       0,
       kNew_York_Winter,
       "Mon, 01 Mar 2004 04:30:00 GMT"},
      {"east, back onto a leap day",
       {2004, 3, 1, 0, 30, 0, 0},
       0,
       kBerlin_Winter,
       "Sun, 29 Feb 2004 23:30:00 GMT"},
      {"offset onto a leap day",
       {2000, 2, 28, 12, 0, 0, 0},
       1,
       kNo_Zone,
       "Tue, 29 Feb 2000 12:00:00 GMT"},
      {"1900 has no leap day",
       {1900, 2, 28, 12, 0, 0, 0},
       1,
       kNo_Zone,
       "Thu, 01 Mar 1900 12:00:00 GMT"},
      {"no zone: local time unshifted", kMonday, 0, kNo_Zone, "Mon, 07 Mar 2005 14:25:31 GMT"},
      {"unknown zone: local time unshifted", kMonday, 0, kUnknown, "Mon, 07 Mar 2005 14:25:31 GMT"},
      {"a year back", kMonday, -365, kNo_Zone, "Sun, 07 Mar 2004 14:25:31 GMT"},
      {"1970", {1970, 1, 1, 0, 0, 0, 0}, 0, kNo_Zone, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {"last moment of 9999",
       {9999, 12, 31, 23, 59, 59, 999},
       0,
       kNo_Zone,
       "Fri, 31 Dec 9999 23:59:59 GMT"},
  };
  for (const auto& c : cases) EXPECT_EQ(Http_Date(c.now, c.offset_days, c.zone), c.date) << c.name;
}

// Day and month names stay English under a foreign process locale.
TEST(Http_Date, Ignores_Process_Locale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "de_DE") == nullptr)
    GTEST_SKIP() << "no German locale installed";
  const std::string date = Http_Date(kMonday, 1.666, kBerlin_Winter);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(date, "Wed, 09 Mar 2005 05:24:33 GMT");
}

// The platform overload reads the clock and the zone again on every call.
TEST(Http_Date, Reads_Platform_Afresh) {
  testing::Fake_Platform platform;
  platform.now = kMonday;
  platform.zone = kBerlin_Winter;
  EXPECT_EQ(Http_Date(platform, 0), "Mon, 07 Mar 2005 13:25:31 GMT");
  EXPECT_EQ(Http_Date(platform, 1.666), "Wed, 09 Mar 2005 05:24:33 GMT");
  platform.now = {2005, 7, 1, 1, 15, 0, 0};
  platform.zone = kBerlin_Summer;
  EXPECT_EQ(Http_Date(platform, 0), "Thu, 30 Jun 2005 23:15:00 GMT");
  platform.zone = kNo_Zone;
  EXPECT_EQ(Http_Date(platform, 0), "Fri, 01 Jul 2005 01:15:00 GMT");
}

TEST(Http_Date_Of_Seconds, Table) {
  const struct {
    uint64_t seconds;
    uint32_t extra;
    const char* date;
  } cases[] = {
      {0, 0, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {0, 143942, "Fri, 02 Jan 1970 15:59:02 GMT"},
      {951782400, 0, "Tue, 29 Feb 2000 00:00:00 GMT"},
      {4102444800, 0, "Fri, 01 Jan 2100 00:00:00 GMT"},
      {253402300799, 0, "Fri, 31 Dec 9999 23:59:59 GMT"},
      {253402300799, 1, "Sat, 01 Jan 10000 00:00:00 GMT"},
      {9223372036854775807u, 0, "Sun, 04 Dec 292277026596 15:30:07 GMT"},
      // The largest moment, and past it by the offset of the expiry stamp.
      {18446744073709551615u, 0, "Thu, 09 Nov 584554051223 07:00:15 GMT"},
      {18446744073709551615u, 143942, "Fri, 10 Nov 584554051223 22:59:17 GMT"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Http_Date_Of_Seconds(c.seconds, c.extra), c.date) << c.seconds;
}

// Every day of four centuries (leap days and century years included) gives the date of
// the clock's path in a zone without bias, for the stamp and its expiry 1.666 days later.
TEST(Http_Date_Of_Seconds, Agrees_With_The_Clock_Path) {
  const Zone_Info utc{Zone_Info::Standard, 0, 0, 0};
  for (uint64_t day = 0; day < 146097; day += 1) {
    const uint64_t seconds = day * 86400 + (day * 7919) % 86400;
    const Local_Time now = Decode_Date_Time(25569.0 + static_cast<double>(seconds) / 86400.0);
    ASSERT_EQ(Http_Date_Of_Seconds(seconds, 0), Http_Date(now, 0, utc)) << seconds;
    ASSERT_EQ(Http_Date_Of_Seconds(seconds, 143942), Http_Date(now, 1.666, utc)) << seconds;
  }
}

}  // namespace
}  // namespace tq
