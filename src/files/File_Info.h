// What tq asks of a file: whether it exists alone, its size, the date and time of its last
// write, and the strings of its version block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "text/Charset.h"

namespace tq {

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

// True when name matches exactly one directory entry of any kind; entry gets its facts. The
// run does not call it (the inline functions ask Search_File once for both answers); kept, as
// the by-name forms below, as an operation of this module's interface, and tested.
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
// The string of key in the version block of file, which has passed the existence test, under
// its first translation, in the form of charset's version strings; empty when absent.
std::string Version_String_Of_Existing(Platform& platform, const std::string& file,
                                       const std::string& key, const Charset& charset);

}  // namespace tq
