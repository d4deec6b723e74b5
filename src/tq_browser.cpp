// The WebAssembly module's entry point: one call takes a request of files, parameters and the
// current moment and gives back the answer (Browser_Run.h). A page in a browser is held to
// 64 MiB, the insertions too, so that a hostile page cannot exhaust the tab.
#include <cstddef>
#include <string>

#include "Browser_Run.h"

namespace {

constexpr size_t kBrowser_Page_Bytes = size_t{64} << 20;
std::string g_answer;

}  // namespace

extern "C" {

// The answer to size bytes of request at request; it stays until the next call. Its size is
// in *answer_size.
const char* tq_run(const char* request, size_t size, size_t* answer_size) {
  tq::Run_Options options;
  options.max_page_bytes = kBrowser_Page_Bytes;
  g_answer.clear();
  g_answer.shrink_to_fit();
  g_answer = tq::Run_Browser_Request(std::string_view(request, size), options);
  *answer_size = g_answer.size();
  return g_answer.data();
}

}  // extern "C"
