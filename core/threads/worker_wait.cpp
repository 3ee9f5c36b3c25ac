#include "core/threads/worker_wait.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "host/host_sync.h"
#include "core/threads/thread_wait.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kJournalPrintLevel = 4;
// Between two waits that came back before their time-out with workers still running.
constexpr auto kRetryPause = std::chrono::milliseconds(2);

using Clock = std::chrono::steady_clock;

constexpr int64_t kMillisecondsPerSecond = 1000;

// The workers' journals into the log, in worker order, while the run lock is held.
int32_t copy_journals(Worker* const* workers, int32_t count, GraphExtSettings* settings, HostLock* run_lock,
                      int32_t* lock_held) {
  if (run_lock != nullptr) {
    const int32_t rc = host_lock_acquire(run_lock);
    if (rc != 0) return rc;
  }
  if (count > 0) {
    if (lock_held != nullptr) *lock_held = 1;
    HostMessageHandler* handler = settings->message_handler;
    if (handler != nullptr && handler->flush_journal != nullptr)
      for (int32_t t = 0; t < count; ++t) handler->flush_journal(handler, workers[t]->journal, workers[t]);
    if (lock_held != nullptr) *lock_held = 0;
  }
  if (run_lock != nullptr) host_lock_release(run_lock);
  return 0;
}

int64_t exited_count(Worker* const* workers, int32_t count) {
  int64_t exited = 0;
  for (int32_t t = 0; t < count; ++t)
    if (Worker_Exited(workers[t])) ++exited;
  return exited;
}

// One interval of waiting: the host's wait on every exit event, called again
// (after a short pause) whenever it comes back early with workers still
// running, since the host may answer a time-out, or fail at once, with any
// code. Gives how many workers have ended: the exit events the wait found
// set, or the workers whose thread shows it ended when that is more, so a
// wait that never writes its count cannot keep the driver waiting.
int64_t wait_one_interval(Worker* const* workers, int32_t count, void** events, int32_t interval_ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(interval_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    int64_t signalled = 0;
    Thread_WaitObjects(nullptr, count, events, &signalled, 1, static_cast<int32_t>(std::max<int64_t>(left, 1)));
    const int64_t ended = std::max(signalled, exited_count(workers, count));
    const Clock::time_point now = Clock::now();
    if (ended >= count || now >= end) return std::min<int64_t>(ended, count);
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, end - now));
  }
}

}  // namespace

int32_t Worker_WaitAll(Worker* const* workers, int32_t count, GraphExtSettings* settings, HostLock* run_lock,
                       int32_t* lock_held, int32_t print_level, int32_t interval_ms, WorkerProgressFn progress,
                       void* progress_context) {
  if (count <= 0) return 0;
  if (workers == nullptr) return kStatusBadArgument;
  // A worker that never started has no exit to wait for: the wait could not end.
  bool waitable = settings != nullptr && settings->pool != nullptr;
  for (int32_t t = 0; t < count && waitable; ++t)
    if (workers[t] == nullptr || workers[t]->thread == nullptr) waitable = false;
  if (!waitable) {
    Workers_CancelAndJoin(workers, count);
    return kStatusBadArgument;
  }
  auto* events = static_cast<void**>(host_pool_alloc(settings->pool, sizeof(void*) * count, false));
  if (events == nullptr) {
    Workers_CancelAndJoin(workers, count);
    return kStatusOutOfMemory;
  }
  for (int32_t t = 0; t < count; ++t) events[t] = workers[t]->exit_event;
  // A time-out of 0 would spin; a negative one would never report nor poll.
  const int32_t timeout = interval_ms > 0 ? interval_ms : 1;

  int32_t rc = 0;
  int64_t ended = 0;
  do {
    // What the wait answers is not used: a time-out is no reason to stop anything.
    ended = wait_one_interval(workers, count, events, timeout);
    if (print_level >= kJournalPrintLevel) {
      rc = copy_journals(workers, count, settings, run_lock, lock_held);
      if (rc != 0) break;
    }
    if (progress != nullptr) progress(progress_context, ended);
    if (GraphExtSettings_Interrupted(settings))
      for (int32_t t = 0; t < count; ++t) WorkerJob_Cancel(&workers[t]->job);
  } while (ended < count);

  if (rc != 0) Workers_CancelAndJoin(workers, count);
  host_pool_free(settings->pool, events);
  return rc;
}

int32_t Worker_WaitIntervalMs(int32_t seconds) {
  const int64_t ms = static_cast<int64_t>(std::max(seconds, 1)) * kMillisecondsPerSecond;
  return static_cast<int32_t>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}
