// The system of a WebAssembly build: the page's in-memory platform (Platform_Browser.h), with
// nothing in it until the entry point puts the page's files there.
#include <cstdio>

#include "platform/Platform_Browser.h"

namespace tq {

std::unique_ptr<Platform> Make_System_Platform() { return std::make_unique<Browser_Platform>(); }

void Write_Standard_Stream(bool to_stderr, const char* data, size_t count) {
  std::fwrite(data, 1, count, to_stderr ? stderr : stdout);
}

std::vector<std::string> Command_Line_Parameters(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tq
