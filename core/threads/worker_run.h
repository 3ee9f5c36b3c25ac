// What a driver does with its workers as a whole: start them, wait for them,
// collect their statuses and figures, cancel them and clean up.
#pragma once

#include <cstdint>

#include "core/threads/worker.h"
#include "core/threads/worker_wait.h"

// Sets the cancel flag of every started worker and returns once each of their
// threads has ended (polling with a short sleep), so their job data may go.
void Workers_CancelAndJoin(Worker* const* workers, int32_t count);

// Starts workers 0 to count - 1 in order. When one cannot start, those already
// started are cancelled and waited for, and its code is returned.
int32_t Workers_StartAll(Worker* const* workers, int32_t count);

// The run's status from the job statuses: the last non-zero one in thread
// order, except that 0x803fc002 wins when any job reports it.
int32_t Workers_JobStatus(Worker* const* workers, int32_t count);
// Sum of the memory figures; read after the workers ended.
int64_t Workers_MemorySum(Worker* const* workers, int32_t count);
// Sum of the done counts; the caller holds the run lock.
int64_t Workers_DoneSum(Worker* const* workers, int32_t count);
// True when any worker was asked to stop.
bool Workers_AnyCancelled(Worker* const* workers, int32_t count);

// Destroys every worker in the slots and clears the slots; 0 or the first
// failure (a worker that failed stays in its slot).
int32_t Workers_DestroyAll(Worker** workers, int32_t count);

struct WorkersOutcome {
  int32_t job_status;  // Workers_JobStatus
  int32_t interrupted;  // 1 when the wait cancelled the workers or the driver's own check asked to stop
  int64_t memory;       // Workers_MemorySum
  int32_t start_failed;  // 1 when a worker could not start (the run's code is the start's)
};

struct WorkersWait {
  GraphExtSettings* settings;
  HostLock* run_lock;
  int32_t* lock_held;
  int32_t print_level;
  int32_t interval_ms;
  WorkerProgressFn progress;
  void* progress_context;
  // 1: consult the interrupt check after the wait as well (drivers skip it on the host's calling thread).
  int32_t poll_after;
};

// Steps 4 and 5 of every threaded driver: start every worker, wait for all of
// them with progress, then read their outcome. Returns 0 or the code of a
// failed start or wait; in every case no worker thread is left running.
int32_t Workers_Run(Worker* const* workers, int32_t count, const WorkersWait* wait, WorkersOutcome* outcome);
