#include "platform/Thread_Pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace tq {
namespace {

// Every index is worked exactly once, round after round, whatever the number of threads;
// a call from inside the work does its work alone.
TEST(Thread_Pool, Every_Index_Once) {
  Thread_Pool pool;
  for (size_t round = 0; round < 200; ++round) {
    const size_t count = round % 37;
    const size_t threads = 1 + round % 9;
    std::vector<std::atomic<int>> calls(count);
    std::atomic<int> nested{0};
    pool.Run(
        count,
        [&](size_t i) {
          ++calls[i];
          if (i == 0)
            pool.Run(
                3, [&](size_t) { ++nested; }, 4);
        },
        threads);
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(calls[i].load(), 1) << "round " << round << " index " << i;
    ASSERT_EQ(nested.load(), count > 0 ? 3 : 0) << "round " << round;
  }
}

// Each kept thread is prepared once, before its first work. A WebAssembly build without
// threads keeps none: the work is done on the calling thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr int kKept_Threads = 0;
#else
constexpr int kKept_Threads = 3;
#endif
TEST(Thread_Pool, Setup_Once_A_Thread) {
  std::atomic<int> setups{0};
  {
    Thread_Pool pool([&] { ++setups; });
    for (int round = 0; round < 20; ++round)
      pool.Run(
          64, [](size_t) {}, 4);
  }
  EXPECT_EQ(setups.load(), kKept_Threads);
}

// Work that throws, on any thread: the batch's one failure is that of the lowest index that
// threw, thrown on the calling thread once the batch is over, and the pool serves on.
TEST(Thread_Pool, Failure_Of_The_Lowest_Index) {
  Thread_Pool pool;
  for (size_t threads : {1, 4}) {
    for (size_t round = 0; round < 50; ++round) {
      try {
        pool.Run(
            64,
            [&](size_t i) {
              const bool fails = i % 16 == 5 || (round % 2 == 1 && i == 63);
              if (i % 16 == 5 && round % 3 == 0) throw std::bad_alloc();
              if (fails) throw std::runtime_error(std::to_string(i));
            },
            threads);
        FAIL() << "no failure, round " << round;
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(round % 3, 0u);
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "5") << "round " << round;
      }
    }
    std::atomic<int> calls{0};
    pool.Run(
        100, [&](size_t) { ++calls; }, threads);
    EXPECT_EQ(calls.load(), 100);
  }
}

}  // namespace
}  // namespace tq
