#include "Driver.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  auto platform = tq::Make_System_Platform();
  return tq::Run_Tq(*platform, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
