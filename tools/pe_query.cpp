// pe_query FILE QUERY...: the host-side twin of tests/data/pe/src/verquery.c,
// answering the same queries with Read_Pe_Version_Block and Query_Version_Block
// and printing them in the same form, so that the two outputs can be diffed.
// As there, %XX in a query stands for the byte XX.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Pe_Version.h"

namespace {

class String_File : public tq::Read_Only_File {
 public:
  explicit String_File(std::string data) : data_(std::move(data)) {}
  uint64_t Size() const override { return data_.size(); }
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    if (offset > data_.size() || count > data_.size() - offset) return false;
    data_.copy(static_cast<char*>(buffer), count, offset);
    return true;
  }

 private:
  std::string data_;
};

std::string Decode(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned byte;
    if (in[i] == '%' && std::sscanf(in.c_str() + i + 1, "%2x", &byte) == 1) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

void Print_Hex(const std::string& bytes) {
  for (unsigned char c : bytes) std::printf("%02x", c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pe_query FILE QUERY...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  String_File file(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::optional<std::string> block = tq::Read_Pe_Version_Block(file);
  for (int i = 2; i < argc; ++i) {
    const std::string query = Decode(argv[i]);
    std::printf("%s\t", argv[i]);
    if (!block) {
      std::printf("-");
    } else if (query == "#block") {
      const size_t length = block->size() < 2 ? 0
                                              : static_cast<unsigned char>((*block)[0]) |
                                                    static_cast<unsigned char>((*block)[1]) << 8;
      Print_Hex(block->substr(0, length));
    } else if (const auto value = tq::Query_Version_Block(*block, query)) {
      Print_Hex(*value);
    } else {
      std::printf("-");
    }
    std::printf("\n");
  }
  return 0;
}
