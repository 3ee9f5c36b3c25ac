/*
 * Polls threads until all have ended or a limit is reached, asking the callback for each thread
 * again on every pass.
 */
#include "commlib/workers/thread_ends.h"

#include <chrono>
#include <thread>

#include "core/util/clock.h"
#include "host/host_sync.h"

namespace {

constexpr auto kEndPollPause = std::chrono::milliseconds(1);
constexpr int64_t kEndPolls = kThreadExitWaitMs;
constexpr double kEndPollSeconds = kThreadExitWaitMs / 1000.0;

}  // namespace

bool awaitThreadEnds(int64_t count, HostThread* (*thread_of)(void* context, int64_t j), void* context) {
  const double start = Clock_Seconds(nullptr);
  for (int64_t poll = 0;; ++poll) {
    bool all = true;
    for (int64_t j = 0; j < count && all; ++j) {
      const HostThread* thread = thread_of(context, j);
      all = thread == nullptr || host_thread_ended(thread);
    }
    if (all) return true;
    // The poll count ends the wait even if the clock stands still: 2000000 pauses of 1 ms match
    // the 2000 seconds.
    if (poll >= kEndPolls || Clock_Seconds(nullptr) - start >= kEndPollSeconds) return false;
    std::this_thread::sleep_for(kEndPollPause);
  }
}
