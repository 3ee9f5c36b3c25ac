// The counter add that workers share: several workers may add to one counter at once.
#pragma once

#include <cstdint>

// Adds n atomically; returns the counter's new value.
inline int64_t Atomic_AddFetch(int64_t* counter, int64_t n) {
  return __atomic_add_fetch(counter, n, __ATOMIC_RELAXED);
}
