#include "platform/Platform.h"

namespace tq {

std::vector<File_Read> Platform::Read_Existing_Files(const std::vector<std::string>& names) {
  std::vector<File_Read> reads(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    try {
      reads[i].exists = Read_Existing_File(names[i], reads[i].content);
    } catch (...) {
      reads[i].failure = std::current_exception();
    }
  }
  return reads;
}

}  // namespace tq
