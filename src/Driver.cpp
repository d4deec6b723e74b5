#include "Driver.h"

namespace tq {

int Run_Tq(Platform&, const std::vector<std::string>&) { return 0; }

}  // namespace tq
