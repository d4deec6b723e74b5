/*
 * Gives default bodies that an implementation may call: work runs in turn, so the first exception
 * thrown is that of the lowest index, and names compare as Windows-1252 text.
 */
#include "platform/Platform.h"

#include "text/Charset.h"

namespace tq {

void Platform::Run_Parallel(size_t count, const std::function<void(size_t)>& work, size_t) {
  for (size_t i = 0; i < count; ++i) work(i);
}

std::array<uint8_t, 256> Platform::Upper_Case_Table() { return kUpper_1252; }

bool Platform::Names_Equal(std::string_view a, std::string_view b) {
  return Equal_Ignoring_Case(a, b, kCharset_Windows_1252);
}

void Platform::Name_Key(std::string_view name, std::string& key) {
  key = Upper_Text(name, kCharset_Windows_1252);
}

}  // namespace tq
