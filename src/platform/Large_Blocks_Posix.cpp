// Large blocks of memory on huge pages.
//
// A pass over a page of tens of megabytes writes a new buffer of that size, and the
// first touch of every 4 KiB page of it is a page fault: for a 50 MB page that is more
// time in the kernel than the pass itself. Blocks of 4 MiB and more are marked for
// transparent huge pages, so the same buffer costs one fault every 2 MiB. The marking
// is advice: where the kernel has no huge pages to give, nothing changes.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

// The sanitizers bring their own allocator, which must see every block.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TQ_SANITIZED_ALLOCATOR 1
#endif
#endif
#if !defined(TQ_SANITIZED_ALLOCATOR) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)

namespace {

constexpr std::size_t kHuge_Page = std::size_t{2} << 20;
constexpr std::size_t kLarge_Block = std::size_t{4} << 20;

void Advise_Huge_Pages(void* block, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHuge_Page - 1) & ~(kHuge_Page - 1);
  const std::uintptr_t last = (start + size) & ~(kHuge_Page - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* Allocate(std::size_t size) {
  for (;;) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
      if (size >= kLarge_Block) Advise_Huge_Pages(block, size);
      return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
#endif
