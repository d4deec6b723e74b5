// A file read out of a text in memory (the browser's files, the tests' fake ones).
#pragma once

#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace tq {

// Reads data, which must outlive the file.
class Memory_File : public Read_Only_File {
 public:
  explicit Memory_File(const std::string& data) : data_(data) {}
  uint64_t Size() const override { return data_.size(); }
  bool Read_At(uint64_t offset, void* buffer, size_t count) override {
    if (offset > data_.size() || count > data_.size() - offset) return false;
    std::memcpy(buffer, data_.data() + offset, count);
    return true;
  }

 private:
  const std::string& data_;
};

}  // namespace tq
