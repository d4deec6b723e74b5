#include "Driver.h"
#include "platform/Platform.h"
#include "text/Case_Fold.h"

int main(int argc, char** argv) {
  auto platform = tq::Make_System_Platform();
  // One case table for the whole run, from the user's locale.
  tq::Set_Run_Case(platform->Upper_Case_Table());
  return tq::Run_Tq(*platform, tq::Command_Line_Parameters(argc, argv));
}
