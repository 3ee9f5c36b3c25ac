// The driver's wait on its workers: progress, journal copies and cancellation.
#pragma once

#include <cstdint>

#include "core/threads/worker.h"

// The wait interval of a progress option in seconds: at least 1 second (0
// would spin), in milliseconds, within int32.
int32_t Worker_WaitIntervalMs(int32_t seconds);

// Reads the progress of every job; receives the number of workers that have ended.
using WorkerProgressFn = void (*)(void* context, int64_t signalled);

// Waits on the calling thread until every worker has ended: its exit event
// is set or its thread shows the ended flag. The host's wait may answer a
// time-out or a failure with any code; it is called again after a short pause
// until the interval has passed. After each interval of interval_ms: at print
// level 4 and more the workers' journals go to the message handler in worker
// order under the run lock (lock_held reads 1 meanwhile); the progress
// function is called; when the interrupt check asks to stop, every worker is
// cancelled. Gives 0 once all have ended, or 0x803fc002 / 0x803fc003 / the
// code of a failed lock acquisition, after cancelling the workers and waiting
// for their threads to end.
int32_t Worker_WaitAll(Worker* const* workers, int32_t count, GraphExtSettings* settings, HostLock* run_lock,
                       int32_t* lock_held, int32_t print_level, int32_t interval_ms, WorkerProgressFn progress,
                       void* progress_context);
