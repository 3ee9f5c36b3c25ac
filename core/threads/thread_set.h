// The workers and run lock that a result record keeps for its threaded runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/threads/worker.h"

struct ThreadSet {
  GraphExtSettings* settings;  // its pool holds the set and its workers
  Worker** workers;            // one slot per thread, zero-filled
  int32_t count;
  int32_t reserved0;
  HostLock* lock;     // "lock", the run lock
  int32_t lock_held;  // 1 while the wait holds the run lock to copy journals
  int32_t reserved1;
};
static_assert(offsetof(ThreadSet, settings) == 0);
static_assert(offsetof(ThreadSet, workers) == 8);
static_assert(offsetof(ThreadSet, count) == 16);
static_assert(offsetof(ThreadSet, lock) == 24);
static_assert(offsetof(ThreadSet, lock_held) == 32);
static_assert(sizeof(ThreadSet) == 40);

// A count below 1 gives a set with neither workers nor lock. When the slots or
// the lock cannot be made the status is 0x803fc002 and the partly built set
// comes back for ThreadSet_Destroy; null only when the set itself is not made.
ThreadSet* ThreadSet_Create(GraphExtSettings* settings, int32_t count, int32_t* status);
// Cancels and waits for workers a run left behind, destroys them, the lock and
// the set. 0, or 0x803fc003 for a null set, one without settings or a held
// lock that cannot be released; a worker whose destruction fails stays allocated.
int32_t ThreadSet_Destroy(ThreadSet* set);
