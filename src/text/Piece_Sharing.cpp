/*
 * Runs indexed work inline or through the platform, bringing a parallel failure back to the
 * caller.
 */
#include "text/Piece_Sharing.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace tq {

void Share_Out(Platform* platform, size_t count, const std::function<void(size_t)>& work) {
  if (platform == nullptr || count < 2) {
    for (size_t k = 0; k < count; ++k) work(k);
    return;
  }
  std::exception_ptr failure;
  std::mutex failure_lock;
  std::atomic<bool> failed{false};  // the work left is then skipped
  platform->Run_Parallel(count, [&](size_t k) {
    // Relaxed suffices: a stale false only runs one more piece, and the lock guards the exception
    // itself.
    if (failed.load(std::memory_order_relaxed)) return;
    try {
      work(k);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  });
  // Read without the lock, so Run_Parallel must return only after every call has ended.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tq
