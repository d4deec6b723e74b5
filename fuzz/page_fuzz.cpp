// Fuzzes a whole run on an in-memory platform. The input is split at the first two
// 0xFF 0x00 pairs into the page, a definition file and a part the page may insert;
// the first byte of the input picks the number of extra parameters (bits 0-1) and the
// page cap (bit 4). The part also carries a version block whose strings are the first
// bytes of the definitions and of the part itself, so the file functions give texts
// with "%", calls and breaks. Every line written, on either stream, ends in CR LF.
//
// The page cap is 1 MiB (or 2 KiB) instead of 1 GiB, so that pages that double
// themselves (a part inserting itself twice, definitions whose values double the page)
// end at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Driver.h"
#include "support/Fake_Platform.h"

namespace {

constexpr size_t kPage_Cap = size_t{1} << 20;
constexpr size_t kSmall_Page_Cap = size_t{2} << 10;
// Written TABs have no bound ("%ident% 2000000000"): past this much output the run is
// cut short, since only the work before it is of interest.
constexpr size_t kOutput_Cap = size_t{64} << 20;

struct Output_Cap_Reached {};

// Whether a stream's bytes so far are lines ended by CR LF, with no CR or LF elsewhere.
class Line_Ends {
 public:
  void Add(std::string_view bytes) {
    for (char c : bytes) {
      if ((c == '\n') != (last_ == '\r')) good_ = false;
      last_ = c;
    }
  }
  bool Good() const { return good_ && (last_ == '\n' || last_ == '\0'); }

 private:
  char last_ = '\0';  // NUL: nothing written yet
  bool good_ = true;
};

// Standard output is checked and counted, not kept. The first write past the cap throws
// an exception that nothing in tq catches; later ones (the writer flushing while that
// unwinds) are dropped.
class Fuzz_Platform : public tq::testing::Fake_Platform {
 public:
  void Write_Stdout(const char* data, size_t count) override {
    if (cut_) return;
    written_ += count;
    if (written_ > kOutput_Cap) {
      cut_ = true;
      throw Output_Cap_Reached{};
    }
    stdout_ends_.Add(std::string_view(data, count));
  }
  bool Stdout_Lines_Good() const { return stdout_ends_.Good(); }

 private:
  size_t written_ = 0;
  bool cut_ = false;
  Line_Ends stdout_ends_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t cut = i < 2 ? input.find(std::string("\xFF\0", 2), at) : std::string::npos;
    parts[i] = input.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
    if (cut == std::string::npos) break;
    at = cut + 2;
  }
  Fuzz_Platform fake;
  // The page is named with a ";", which no directive argument can hold, so that it
  // cannot insert itself.
  fake.files["a;b.tq"].contents = parts[0];
  fake.files["defs.txt"].contents = parts[1];
  fake.files["part.txt"].contents = parts[2];
  fake.files["dir"].is_directory = true;
  fake.version_blocks["part.txt"] = "block";
  fake.version_values["block|\\VarFileInfo\\Translation"] = std::string("\x09\x04\xB0\x04", 4);
  fake.version_values["block|\\StringFileInfo\\040904B0\\X_Version_Info"] = parts[1].substr(0, 24);
  fake.version_values["block|\\StringFileInfo\\040904B0\\X_Release_Info"] = parts[2].substr(0, 24);
  std::vector<std::string> params = {"a;b"};
  const int extra = size > 0 ? data[0] % 4 : 0;
  for (int i = 0; i < extra; ++i) params.push_back(parts[(i + 1) % 3].substr(0, 16));
  tq::Run_Options options;
  options.max_page_bytes = size > 0 && (data[0] & 0x10) ? kSmall_Page_Cap : kPage_Cap;
  int code = 0;
  try {
    code = tq::Run_Tq(fake, params, options);
  } catch (const Output_Cap_Reached&) {
    return 0;
  }
  Line_Ends stderr_ends;
  stderr_ends.Add(fake.err);
  if ((code != 0 && code != 1) || !fake.Stdout_Lines_Good() || !stderr_ends.Good()) {
    std::fprintf(stderr, "exit code %d; standard output %s; standard error %s:\n%s\n", code,
                 fake.Stdout_Lines_Good() ? "good" : "holds a line not ended by CR LF",
                 stderr_ends.Good() ? "good" : "holds a line not ended by CR LF", fake.err.c_str());
    std::abort();
  }
  return 0;
}
