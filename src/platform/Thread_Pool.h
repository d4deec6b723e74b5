// A few threads kept for the whole run, for the work the platform shares out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tq {

class Thread_Pool {
 public:
  // Prepares each kept thread once, on that thread, before its first work.
  explicit Thread_Pool(std::function<void()> setup = {}) : setup_(std::move(setup)) {}
  ~Thread_Pool();

  // Calls work(i) for every i below count on the calling thread and up to threads - 1 kept
  // threads (made the first time they are needed; fewer when the system gives no more). A
  // call made from inside such work, or while another thread's call runs, does its work alone.
  // When work throws, the exception of the lowest i that threw is thrown here once no call
  // runs any more (later calls may or may not have run): one failure kept for the batch.
  void Run(size_t count, const std::function<void(size_t)>& work, size_t threads);

 private:
  void Serve(size_t index);
  void Take_Work(const std::function<void(size_t)>& work, size_t count);

  std::mutex run_mutex_;  // one call at a time uses the threads
  std::mutex mutex_;      // guards what follows
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t count_ = 0, helpers_ = 0, finished_ = 0;
  uint64_t round_ = 0;
  bool stop_ = false;
  std::atomic<size_t> next_{0};
  // The batch's failure: the lowest index whose work threw, and what it threw. Keeping it
  // allocates nothing (the exception is already made), so running out of memory is kept too.
  std::mutex failure_mutex_;
  size_t failed_index_ = 0;
  std::exception_ptr failure_;
  std::function<void()> setup_;
};

}  // namespace tq
