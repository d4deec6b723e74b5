// Giving a string a size and its bytes in one go, without writing every byte twice.
#pragma once

#include <cstddef>
#include <string>

namespace tq {

// Makes text count bytes long, all of them written by fill(char* bytes), which must write
// each of the count bytes. The bytes are not cleared first, so the memory of a long text is
// first touched by fill: by the threads that fill it.
template <typename Fill>
void Fill_String(std::string& text, size_t count, Fill&& fill) {
  // The count handed to the operation can be the new capacity rather than the size asked
  // for (seen with libstdc++ 12), so the size returned is count itself.
  text.resize_and_overwrite(count, [&](char* bytes, size_t) {
    fill(bytes);
    return count;
  });
}

}  // namespace tq
