// The input is a whole file: whatever block Read_Pe_Version_Block finds in it
// is then queried as the page would query it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Pe_Version.h"

namespace {

// Feeds the input to the version block reader through an in-memory file, then runs fixed queries
// on any block found. Their results are not checked, so only a crash or a sanitizer report counts
// as a failure. Input_File borrows the bytes and must not outlive them.
class Input_File : public tq::Read_Only_File {
 public:
  Input_File(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    // Subtracting avoids the overflow that offset + count could have; the first test keeps the
    // difference from wrapping.
    if (offset > size_ || count > size_ - offset) return false;
    if (count) std::memcpy(buffer, data_ + offset, count);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input_File file(data, size);
  const auto block = tq::Read_Pe_Version_Block(file);
  if (!block) return 0;
  const auto translation = tq::Query_Version_Block(*block, "\\VarFileInfo\\Translation");
  tq::Query_Version_Block(*block, "\\");
  if (translation && translation->size() >= 4) {
    tq::Query_Version_Block(*block, "\\StringFileInfo\\040904B0\\X_Version_Info");
    tq::Query_Version_Block(*block, "\\StringFileInfo\\0C0704E4\\X_Release_Info");
  }
  return 0;
}
