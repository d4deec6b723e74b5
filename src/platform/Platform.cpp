#include "platform/Platform.h"

namespace tq {

std::vector<File_Read> Platform::Read_Existing_Files(const std::vector<std::string>& names) {
  std::vector<File_Read> reads(names.size());
  Run_Parallel(names.size(), [&](size_t i) {
    try {
      reads[i].exists = Read_Existing_File(names[i], reads[i].content);
    } catch (...) {
      reads[i].failure = std::current_exception();
    }
  });
  return reads;
}

void Platform::Run_Parallel(size_t count, const std::function<void(size_t)>& work) {
  for (size_t i = 0; i < count; ++i) work(i);
}

}  // namespace tq
