#include "text/String_Fill.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

// Every size, from inside the string's own room to far past it, ends exactly as asked,
// whatever the string held before.
TEST(Fill_String, Sizes) {
  for (size_t count : {0, 1, 5, 15, 16, 17, 30, 31, 100, 1 << 20}) {
    for (const std::string& before : {std::string(), std::string("old"), std::string(40, 'x')}) {
      std::string text = before;
      Fill_String(text, count, [&](char* bytes) {
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i % 26);
      });
      ASSERT_EQ(text.size(), count) << "before " << before.size();
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(text[i], static_cast<char>('a' + i % 26));
    }
  }
}

}  // namespace
}  // namespace tq
