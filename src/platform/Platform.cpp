#include "platform/Platform.h"

#include "text/Case_Fold.h"

namespace tq {

void Platform::Run_Parallel(size_t count, const std::function<void(size_t)>& work, size_t) {
  for (size_t i = 0; i < count; ++i) work(i);
}

bool Platform::Names_Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper_1252(a[i]) != Upper_1252(b[i])) return false;
  return true;
}

void Platform::Name_Key(std::string_view name, std::string& key) {
  key.assign(name);
  for (char& c : key) c = Upper_1252(c);
}

}  // namespace tq
