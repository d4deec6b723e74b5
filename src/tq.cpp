#include "Driver.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  auto platform = tq::Make_System_Platform();
  return tq::Run_Tq(*platform, tq::Command_Line_Parameters(argc, argv));
}
