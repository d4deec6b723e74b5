// Giving a string a size and its bytes in one go, without writing every byte twice.
#pragma once

#include <cstddef>
#include <string>

namespace tq {

// Makes text count bytes long; the bytes past its old size are left for the caller to write
// (a C++ library without resize_and_overwrite clears them first, the same text written twice).
// The count handed to the operation can be the new capacity rather than the size asked for
// (seen with libstdc++ 12), so the size returned is count itself.
inline void Resize_Unwritten(std::string& text, size_t count) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  text.resize_and_overwrite(count, [count](char*, size_t) { return count; });
#else
  text.resize(count);
#endif
}

// Makes text count bytes long, all of them written by fill(char* bytes), which must write
// each of the count bytes. The bytes are not cleared first, so the memory of a long text is
// first touched by fill: by the threads that fill it.
template <typename Fill>
void Fill_String(std::string& text, size_t count, Fill&& fill) {
  Resize_Unwritten(text, count);
  fill(text.data());
}

}  // namespace tq
