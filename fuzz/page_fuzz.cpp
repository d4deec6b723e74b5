// Fuzzes a whole run on an in-memory platform. The input is split at the first two
// 0xFF 0x00 pairs into the page, a definition file and a part the page may insert;
// the first byte of the input picks the number of extra parameters.
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <string>

#include "Driver.h"
#include "Fake_Platform.h"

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
  // A part that inserts itself more than once doubles the page up to its 1 GiB cap: a
  // case of its own, tested with a small cap, and too slow for fuzzing.
  std::string lower = parts[2];
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t first = lower.find("insert_file");
  if (first != std::string::npos && lower.find("insert_file", first + 1) != std::string::npos) return 0;
  tq::testing::Fake_Platform fake;
  // The page is named with a ";", which no directive argument can hold, so that it
  // cannot insert itself.
  fake.files["a;b.tq"].contents = parts[0];
  fake.files["defs.txt"].contents = parts[1];
  fake.files["part.txt"].contents = parts[2];
  fake.files["dir"].is_directory = true;
  std::vector<std::string> params = {"a;b"};
  const int extra = size > 0 ? data[0] % 4 : 0;
  for (int i = 0; i < extra; ++i) params.push_back(parts[(i + 1) % 3].substr(0, 16));
  tq::Run_Tq(fake, params);
  return 0;
}
