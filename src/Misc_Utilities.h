// File information queries, version-block strings, hexadecimal and percent
// escaping, grouped numbers, the shift to UTC and the diagnostic channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "text/Charset.h"

namespace tq {

// ---- Encoders -------------------------------------------------------------

// Two upper-case hexadecimal digits, high half first.
std::string Byte_To_Hex(uint8_t b);
// Four upper-case hexadecimal digits, high byte first.
std::string Word_To_Hex(uint16_t w);
// Every byte outside the 69 URL-safe bytes written as "%" and two hex digits.
std::string Url_Escape(std::string_view text);
// value rounded to decimals places (0 to 18, else 2), halves away from zero,
// with the locale's thousands separator between groups and its decimal separator.
std::string Format_Grouped(int32_t decimals, long double value, const Locale_Settings& locale);

// ---- Date-time values (days since 1899-12-30 00:00, fraction = time of day) --

// The date-time value of a calendar time (milliseconds included).
double Encode_Date_Time(const Local_Time& t);
// The calendar time of a date-time value, rounded to the nearest millisecond.
Local_Time Decode_Date_Time(double value);
// Day of the week of a date-time value, 0 = Sunday.
int Day_Of_Week(double value);
// value shifted to UTC by the bias in force; unchanged when the zone gave no usable result.
double Local_To_Utc(double value, const Zone_Info& zone);

// ---- File information -----------------------------------------------------

// What one directory search for a name tells: whether its first entry (by the bytes of
// the names) is a regular file, as File_Exists asks, and whether that entry is the only
// one, as Find_Unique asks. The inline functions ask both of one search.
struct File_Search {
  std::vector<Dir_Entry> entries;  // the first two entries at most, in order

  bool Exists() const { return !entries.empty() && entries[0].is_regular_file; }
  // The entry when exactly one matches, else null.
  const Dir_Entry* Unique() const { return entries.size() == 1 ? &entries[0] : nullptr; }
};
File_Search Search_File(Platform& platform, const std::string& name);

// True when name matches exactly one directory entry of any kind; entry gets its facts.
bool Find_Unique(Platform& platform, const std::string& name, Dir_Entry& entry);
// Whole days of the last write, local time; 0 unless exactly one entry matches.
double File_Date_Part(Platform& platform, const std::string& name);
double File_Date_Part(const File_Search& search);
// The time of day of the last write, local time; 0 unless exactly one entry matches.
double File_Time_Part(Platform& platform, const std::string& name);
double File_Time_Part(const File_Search& search);
// The size in bytes; -1 unless exactly one entry matches.
int64_t File_Size(Platform& platform, const std::string& name);
int64_t File_Size(const File_Search& search);
// The string of key in the version block of file, under its first translation, in the form of
// charset's version strings; empty when absent.
std::string Get_Version_String(Platform& platform, const std::string& file, const std::string& key,
                               const Charset& charset = kCharset_Windows_1252);
// The same for a file that has passed the existence test.
std::string Version_String_Of_Existing(Platform& platform, const std::string& file,
                                       const std::string& key, const Charset& charset);
std::string Get_File_Version(Platform& platform, const std::string& file);
std::string Get_File_Release(Platform& platform, const std::string& file);
std::string Get_File_DateTime(Platform& platform, const std::string& file);

// ---- The diagnostic channel -----------------------------------------------

// Standard error, one message per line, each ended by CR LF, bytes unchanged.
class Diag_Out {
 public:
  explicit Diag_Out(Platform& platform) : platform_(platform) {}
  // Writes text and CR LF.
  void Write_Line(std::string_view text);

 private:
  Platform& platform_;
};

}  // namespace tq
