// Date-time values (days since 1899-12-30 00:00, the fraction the time of day) and the shift
// to UTC.
#pragma once

#include "platform/Platform.h"

namespace tq {

// The date-time value of a calendar time (milliseconds included).
double Encode_Date_Time(const Local_Time& t);
// The calendar time of a date-time value, rounded to the nearest millisecond.
Local_Time Decode_Date_Time(double value);
// The year, month and day of the day that is z days after 1970-01-01 (proleptic Gregorian);
// the other fields of t are left as they are.
void Civil_From_Days(int64_t z, Local_Time& t);
// Day of the week of a date-time value, 0 = Sunday.
int Day_Of_Week(double value);
// value shifted to UTC by the bias in force; unchanged when the zone gave no usable result.
double Local_To_Utc(double value, const Zone_Info& zone);

}  // namespace tq
