#include <cstring>
#include <new>

#include "Driver.h"
#include "platform/Platform.h"
#include "text/Case_Fold.h"

namespace {

// Memory ran out before the run could start: the failure report, made without memory, on
// standard error when the options name an output file, else on standard output.
int Report_Out_Of_Memory(int argc, char** argv) {
  bool output = false;
  for (int i = 1; i < argc && argv[i][0] == '-' && std::strcmp(argv[i], "--") != 0; ++i)
    output = output || std::strcmp(argv[i], "-o") == 0 || std::strncmp(argv[i], "--output", 8) == 0;
  static constexpr char kReport[] =
      "Failure: out of memory in Run_Tq\r\nThe page does not fit into memory.\r\n";
  tq::Write_Standard_Stream(output, kReport, sizeof kReport - 1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto platform = tq::Make_System_Platform();
    // The case table of Windows-1252 pages, from the user's locale, fixed from here on.
    tq::Set_System_Case(platform->Upper_Case_Table());
    return tq::Run_Tq(*platform, tq::Command_Line_Parameters(argc, argv));
  } catch (const std::bad_alloc&) {
    return Report_Out_Of_Memory(argc, argv);
  }
}
