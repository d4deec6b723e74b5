/*
 * Shares a batch of indexed calls between the calling thread and kept helpers. Run publishes the
 * batch under mutex_ and raises round_, which wakes helpers waiting in Serve; they and the caller
 * draw indices from next_ in Take_Work. Run waits until finished_ reaches helpers_, so no helper
 * still uses work afterwards.
 */
#include "platform/Thread_Pool.h"

#include <algorithm>
#include <utility>

namespace tq {

namespace {
thread_local bool tl_in_work = false;  // this thread runs work of the pool now
}  // namespace

Thread_Pool::~Thread_Pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Thread_Pool::Take_Work(const std::function<void(size_t)>& work, size_t count) {
  for (size_t i; (i = next_.fetch_add(1)) < count;) {
    try {
      work(i);
    } catch (...) {
      // An exception leaving a kept thread would end the process.
      std::lock_guard<std::mutex> lock(failure_mutex_);
      if (!failure_ || i < failed_index_) {
        failed_index_ = i;
        failure_ = std::current_exception();
      }
    }
  }
}

void Thread_Pool::Run(size_t count, const std::function<void(size_t)>& work, size_t threads) {
  // tl_in_work is tested before try_lock because this thread may already own run_mutex_, and
  // trying it again would be undefined.
  if (threads < 2 || count < 2 || tl_in_work || !run_mutex_.try_lock()) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::lock_guard<std::mutex> run(run_mutex_, std::adopt_lock);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      while (threads_.size() < threads - 1) {
        const size_t index = threads_.size();
        threads_.emplace_back([this, index] { Serve(index); });
      }
    } catch (...) {
      // No more threads to be had (or no memory for one): the work goes to those there are.
    }
    work_ = &work;
    count_ = count;
    helpers_ = std::min(threads - 1, threads_.size());
    finished_ = 0;
    next_ = 0;
    ++round_;
  }
  wake_.notify_all();
  tl_in_work = true;
  Take_Work(work, count);
  tl_in_work = false;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return finished_ == helpers_; });
  work_ = nullptr;
  lock.unlock();
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> failure_lock(failure_mutex_);
    // The swap leaves failure_ null, so the next batch ignores the old failed_index_.
    std::swap(failure, failure_);
  }
  if (failure) std::rethrow_exception(failure);
}

void Thread_Pool::Serve(size_t index) {
  tl_in_work = true;
  if (setup_) setup_();
  // Run holds mutex_ from making a thread until round_ is raised, so a new thread joins that very
  // round.
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_) return;
    seen = round_;
    // With threads 3 and both helpers made, helpers_ is 2: indices 0 and 1 work, higher ones never
    // count in finished_.
    if (index >= helpers_) continue;  // this round needs fewer threads
    const std::function<void(size_t)>& work = *work_;
    const size_t count = count_;
    lock.unlock();
    Take_Work(work, count);
    lock.lock();
    if (++finished_ == helpers_) done_.notify_one();
  }
}

}  // namespace tq
