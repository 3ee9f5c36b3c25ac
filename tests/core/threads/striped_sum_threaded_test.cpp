// The end-of-run sum of the workers' private arrays, stripe by stripe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/threads/striped_sum.h"

namespace {

// Each worker's stripes cover the entries once, in order from its first.
TEST(StripedSumTest, EveryStripeOnceFromTheWorkersFirst) {
  struct Case {
    const char* name;
    int64_t length;
    int32_t first;
  };
  const Case cases[] = {
      {"more entries than stripes", 1000, 0},
      {"starting part way", 1000, 37},
      {"fewer entries than stripes", 5, 3},
      {"no entries", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripedSum sum(c.length);
    std::vector<int32_t> covered(static_cast<size_t>(c.length), 0);
    std::vector<int64_t> begins;
    int32_t calls = 0;
    sum.add_all(c.first, [&](int64_t begin, int64_t end) {
      ++calls;
      begins.push_back(begin);
      for (int64_t k = begin; k < end; ++k) ++covered[static_cast<size_t>(k)];
    });
    EXPECT_EQ(calls, StripedSum::kStripes);
    EXPECT_EQ(covered, std::vector<int32_t>(static_cast<size_t>(c.length), 1));
    EXPECT_EQ(begins[0], c.length * c.first / StripedSum::kStripes);
  }
  EXPECT_EQ(StripedSum::first_stripe(0, 4), 0);
  EXPECT_EQ(StripedSum::first_stripe(3, 4), 48);
  EXPECT_EQ(StripedSum::first_stripe(0, 0), 0);
}

// Workers that add at once, each its own array, leave the whole sum; a
// stripe is only ever in one worker's hands (also checked under
// ThreadSanitizer by the plain adds).
TEST(StripedSumTest, WorkersAddingAtOnceLeaveTheWholeSum) {
  constexpr int32_t kThreads = 6;
  constexpr int64_t kLength = 5000;
  for (int32_t round = 0; round < 3; ++round) {
    StripedSum sum(kLength);
    std::vector<double> shared(kLength, 0.0);
    std::vector<std::atomic<int32_t>> holders(kLength);  // by the stripe's first entry
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Everyone starts at stripe 0: the stripes must be passed over and come back to.
        sum.add_all(round == 0 ? 0 : StripedSum::first_stripe(t, kThreads), [&](int64_t begin, int64_t end) {
          std::atomic<int32_t>& holder = holders[static_cast<size_t>(begin)];
          if (++holder != 1) overlapped = true;
          for (int64_t k = begin; k < end; ++k) shared[static_cast<size_t>(k)] += static_cast<double>(t + 1);
          std::this_thread::yield();
          --holder;
        });
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(overlapped.load());
    const double whole = kThreads * (kThreads + 1) / 2.0;
    for (int64_t k = 0; k < kLength; ++k) ASSERT_EQ(shared[static_cast<size_t>(k)], whole) << "entry " << k;
  }
}

}  // namespace
