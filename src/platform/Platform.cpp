#include "platform/Platform.h"

namespace tq {

void Platform::Run_Parallel(size_t count, const std::function<void(size_t)>& work, size_t) {
  for (size_t i = 0; i < count; ++i) work(i);
}

}  // namespace tq
