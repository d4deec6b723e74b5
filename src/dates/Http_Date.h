// The HTTP-style date of the time stamps: "Mon, 07 Mar 2005 13:25:31 GMT".
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace tq {

// The date text of local time now plus offset days, shifted to UTC by zone.
std::string Http_Date(const Local_Time& now, double offset_days, const Zone_Info& zone);
// The same for the current moment, with the clock and zone read afresh.
std::string Http_Date(Platform& platform, double offset_days);
// The date text of a moment given as seconds since 1970-01-01 00:00 UTC plus
// extra_seconds, exact for every such moment (the year may have more than four digits).
std::string Http_Date_Of_Seconds(uint64_t seconds, uint32_t extra_seconds);

}  // namespace tq
