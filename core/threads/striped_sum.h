// Adds each worker's private sums into the shared ones at the end of a run
// without a queue: the shared entries are cut into stripes, each with a flag
// that one worker at a time holds. A worker starts at a stripe of its own and
// passes over a stripe that another holds, coming back to it afterwards, so
// workers that end together add into different stripes at once instead of
// waiting one after another for a single lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

class StripedSum {
 public:
  static constexpr int32_t kStripes = 64;

  // length: the entries of the shared arrays, numbered as the adder reads them.
  explicit StripedSum(int64_t length) : length_(std::max<int64_t>(length, 0)) {
    for (auto& held : held_) held.store(false, std::memory_order_relaxed);
  }
  StripedSum(const StripedSum&) = delete;
  StripedSum& operator=(const StripedSum&) = delete;

  // The first stripe of worker t of count workers: spread over the stripes.
  static int32_t first_stripe(int32_t t, int32_t count) {
    return count > 0 ? static_cast<int32_t>(int64_t{t} * kStripes / count) % kStripes : 0;
  }

  // Calls add(begin, end) once for every stripe [begin, end), each while this
  // worker alone holds it, from stripe first on.
  template <typename Add>
  void add_all(int32_t first, Add add) {
    bool added[kStripes] = {};
    int32_t left = kStripes;
    while (left > 0) {
      bool progressed = false;
      for (int32_t k = 0; k < kStripes; ++k) {
        const int32_t s = (first + k) % kStripes;
        if (added[s] || held_[s].exchange(true, std::memory_order_acquire)) continue;
        add(length_ * s / kStripes, length_ * (s + 1) / kStripes);
        held_[s].store(false, std::memory_order_release);
        added[s] = true;
        --left;
        progressed = true;
      }
      // Every stripe left is another worker's for a moment.
      if (!progressed) std::this_thread::yield();
    }
  }

 private:
  std::atomic<bool> held_[kStripes];
  int64_t length_;
};
