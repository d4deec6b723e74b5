/*
 * Answers questions about a file from one directory search that asks for two entries at most,
 * enough to tell a sole match from several. Size, date and time rest on that sole entry; the
 * by-name forms search afresh at each call, while the File_Search forms share one result. Version
 * strings take their own path, through the file's version block.
 */
#include "files/File_Info.h"

#include <cmath>

#include "dates/Date_Time.h"
#include "format/Encoders.h"
#include "text/Case_Fold.h"

namespace tq {

File_Search Search_File(Platform& platform, const std::string& name) {
  return File_Search{platform.Find_Entries(name, 2)};
}

bool Find_Unique(Platform& platform, const std::string& name, Dir_Entry& entry) {
  const File_Search search = Search_File(platform, name);
  if (search.Unique() == nullptr) return false;
  // Reached only on a sole match; otherwise the caller's entry keeps its old contents.
  entry = *search.Unique();
  return true;
}

namespace {
// The write stamp as a date-time value; 0 unless exactly one entry matches.
double Write_Stamp(const File_Search& search) {
  const Dir_Entry* entry = search.Unique();
  if (entry == nullptr) return 0.0;
  Local_Time t = entry->write_time;
  // Whole seconds only, so the time part carries no fraction of a second.
  t.millisecond = 0;
  return Encode_Date_Time(t);
}
}  // namespace

double File_Date_Part(const File_Search& search) { return std::trunc(Write_Stamp(search)); }
double File_Date_Part(Platform& platform, const std::string& name) {
  return File_Date_Part(Search_File(platform, name));
}

// The fraction of the day: a stamp of 38418.25 gives 0.25, which is 06:00.
double File_Time_Part(const File_Search& search) {
  double t = Write_Stamp(search);
  return t - std::trunc(t);
}
double File_Time_Part(Platform& platform, const std::string& name) {
  return File_Time_Part(Search_File(platform, name));
}

int64_t File_Size(const File_Search& search) {
  const Dir_Entry* entry = search.Unique();
  // An empty file gives 0, so -1 stays distinct from every real size.
  return entry == nullptr ? -1 : static_cast<int64_t>(entry->size);
}
int64_t File_Size(Platform& platform, const std::string& name) {
  return File_Size(Search_File(platform, name));
}

std::string Version_String_Of_Existing(Platform& platform, const std::string& file,
                                       const std::string& key, const Charset& charset) {
  auto block = platform.Version_Block(file);
  if (!block || block->empty()) return std::string();
  auto translation = platform.Version_Query(*block, "\\VarFileInfo\\Translation");
  if (!translation || translation->size() < 4) return std::string();
  const auto byte = [&](size_t i) {
    // By way of uint8_t, since a signed char of 0xB0 would widen to 0xFFB0 and spoil the word.
    return static_cast<uint16_t>(static_cast<uint8_t>((*translation)[i]));
  };
  // Both words are stored low byte first: 09 04 B0 04 gives 0409 and 04B0, hence the key folder
  // "040904B0".
  const uint16_t language = static_cast<uint16_t>(byte(0) | byte(1) << 8);
  const uint16_t code_page = static_cast<uint16_t>(byte(2) | byte(3) << 8);
  auto value = platform.Version_Query(
      *block, "\\StringFileInfo\\" + Word_To_Hex(language) + Word_To_Hex(code_page) + "\\" + key,
      charset.version_form);
  if (!value) return std::string();
  // Ends at the first NUL; without one, find gives npos and the whole value is kept.
  return value->substr(0, value->find('\0'));
}

}  // namespace tq
