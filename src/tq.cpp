#include "Driver.h"
#include "platform/Platform.h"
#include "text/Case_Fold.h"

int main(int argc, char** argv) {
  auto platform = tq::Make_System_Platform();
  // The case table of Windows-1252 pages, from the user's locale, fixed from here on.
  tq::Set_System_Case(platform->Upper_Case_Table());
  return tq::Run_Tq(*platform, tq::Command_Line_Parameters(argc, argv));
}
