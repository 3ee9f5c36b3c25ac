// A lock for sections of a few instructions that many threads enter at
// once: a thread that finds it taken spins briefly and then yields the core,
// but never sleeps in the kernel, so a thread woken to take a command is not
// put to sleep again on the lock its waker still holds (a host's event
// operations do not make every event of the process wait on one sleeping lock).
#pragma once

#include <sched.h>

#include <atomic>

namespace testhost {

class SpinYieldLock {
 public:
  void lock() {
    for (int tries = 0; taken_.exchange(true, std::memory_order_acquire); ++tries) {
      if (tries < kSpins)
        pause();
      else
        sched_yield();
    }
  }
  bool try_lock() { return !taken_.exchange(true, std::memory_order_acquire); }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  static constexpr int kSpins = 100;
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  std::atomic<bool> taken_{false};
};

}  // namespace testhost
