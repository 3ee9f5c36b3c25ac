/*
 * Drives a group of workers through start, wait and outcome. A run starts them in order, waits
 * with progress, and then reads statuses and memory from the jobs. If a start or the wait fails,
 * the threads already running are cancelled and joined first, so the outcome is read from jobs
 * that have ended. Destroying the workers is a separate call.
 */
#include "core/threads/worker_run.h"

#include <chrono>
#include <thread>

#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {
constexpr auto kExitPollPause = std::chrono::milliseconds(1);
}  // namespace

// Every flag is set before the first wait, so the workers wind down side by side. Empty slots and
// workers without a thread are skipped, as they would never show an exit.
void Workers_CancelAndJoin(Worker* const* workers, int32_t count) {
  for (int32_t t = 0; t < count; ++t)
    if (workers[t] != nullptr && workers[t]->thread != nullptr) WorkerJob_Cancel(&workers[t]->job);
  // No bound: freeing what a running thread still reads would be worse than waiting.
  for (;;) {
    bool all_exited = true;
    for (int32_t t = 0; t < count && all_exited; ++t)
      if (workers[t] != nullptr && workers[t]->thread != nullptr && !Worker_Exited(workers[t])) all_exited = false;
    if (all_exited) return;
    std::this_thread::sleep_for(kExitPollPause);
  }
}

int32_t Workers_StartAll(Worker* const* workers, int32_t count) {
  for (int32_t t = 0; t < count; ++t) {
    const int32_t rc = Worker_Start(workers[t]);
    if (rc != 0) {
      // Passes t, not count: worker t did not start and the later ones were never tried.
      Workers_CancelAndJoin(workers, t);
      return rc;
    }
  }
  return 0;
}

// Statuses 0, 5, 0, 7 give 7; an out-of-memory status in any slot replaces that, whatever follows
// it.
int32_t Workers_JobStatus(Worker* const* workers, int32_t count) {
  int32_t status = 0;
  bool out_of_memory = false;
  for (int32_t t = 0; t < count; ++t) {
    if (workers[t] == nullptr) continue;
    const int32_t job_status = workers[t]->job.status;
    if (job_status == kStatusOutOfMemory) out_of_memory = true;
    if (job_status != 0) status = job_status;
  }
  return out_of_memory ? kStatusOutOfMemory : status;
}

int64_t Workers_MemorySum(Worker* const* workers, int32_t count) {
  int64_t memory = 0;
  for (int32_t t = 0; t < count; ++t)
    if (workers[t] != nullptr) memory += workers[t]->job.memory;
  return memory;
}

int64_t Workers_DoneSum(Worker* const* workers, int32_t count) {
  int64_t done = 0;
  for (int32_t t = 0; t < count; ++t)
    if (workers[t] != nullptr) done += workers[t]->job.done_count;
  return done;
}

bool Workers_AnyCancelled(Worker* const* workers, int32_t count) {
  for (int32_t t = 0; t < count; ++t)
    if (workers[t] != nullptr && WorkerJob_Cancelled(&workers[t]->job)) return true;
  return false;
}

// A failure does not end the loop: later workers are still destroyed, and the slot that keeps its
// pointer shows which one remains.
int32_t Workers_DestroyAll(Worker** workers, int32_t count) {
  int32_t first_failure = 0;
  for (int32_t t = 0; t < count; ++t) {
    const int32_t rc = Worker_Destroy(workers[t]);
    if (rc == 0)
      workers[t] = nullptr;
    else if (first_failure == 0)
      first_failure = rc;
  }
  return first_failure;
}

int32_t Workers_Run(Worker* const* workers, int32_t count, const WorkersWait* wait, WorkersOutcome* outcome) {
  *outcome = WorkersOutcome{};
  int32_t rc = Workers_StartAll(workers, count);
  // After a failed start or wait, interrupted stays 0 although cancel flags may be set: that
  // cancelling was cleanup, not a request to stop.
  outcome->start_failed = rc != 0 ? 1 : 0;
  if (rc == 0) {
    rc = Worker_WaitAll(workers, count, wait->settings, wait->run_lock, wait->lock_held,
                        wait->print_level, wait->interval_ms, wait->progress, wait->progress_context);
  }
  if (rc == 0) {
    // A check that answered once during the wait may not answer again: the
    // cancel flags keep the fact that the run was stopped.
    const bool cancelled = Workers_AnyCancelled(workers, count);
    // poll_after is tested first, so the interrupt check is not called at all when it is 0.
    const bool asked = wait->poll_after != 0 && GraphExtSettings_Interrupted(wait->settings);
    outcome->interrupted = (cancelled || asked) ? 1 : 0;
  }
  outcome->job_status = Workers_JobStatus(workers, count);
  outcome->memory = Workers_MemorySum(workers, count);
  return rc;
}
