#include "platform/Thread_Pool.h"

#include <gtest/gtest.h>

#include <atomic>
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

// Each kept thread is prepared once, before its first work.
TEST(Thread_Pool, Setup_Once_A_Thread) {
  std::atomic<int> setups{0};
  {
    Thread_Pool pool([&] { ++setups; });
    for (int round = 0; round < 20; ++round)
      pool.Run(
          64, [](size_t) {}, 4);
  }
  EXPECT_EQ(setups.load(), 3);
}

}  // namespace
}  // namespace tq
