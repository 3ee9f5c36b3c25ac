// An interrupt check for tests: counts its polls and asks to stop after a set
// number of them. Safe to poll from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/interrupt.h"

struct GraphExtSettings;

namespace testhost {

class InterruptSwitch {
 public:
  static constexpr int64_t kNever = -1;

  // The first k polls answer 0 and every later one 1; k = 0 stops at the first poll.
  void stop_after(int64_t k) { stop_after_.store(k); }
  void never() { stop_after_.store(kNever); }
  int64_t polls() const { return polls_.load(); }

  // Installs this switch as the settings' interrupt check.
  void install(GraphExtSettings* settings);
  static int32_t check(void* user_data);

 private:
  std::atomic<int64_t> stop_after_{kNever};
  std::atomic<int64_t> polls_{0};
};

}  // namespace testhost
