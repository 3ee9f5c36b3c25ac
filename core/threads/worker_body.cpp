/*
 * Carries one worker body from start to end: a private pool and settings, the begin hook, the item
 * loop, a final publish, then the after_items and end hooks. Items come either from the worker's
 * own range or in blocks from a cursor shared with other workers, and both loops use the same
 * per-item step. Progress goes into the job block under the run lock, where another thread can
 * read it during the run. The first failure becomes the status, while the end hook and the pool's
 * destruction still follow.
 */
#include "core/threads/worker_body.h"

#include "core/settings/ext_settings.h"
#include "core/threads/work_cursor.h"
#include "host/host_sync.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Both kinds of publish pass through here; a progress publish leaves the memory figure as it was.
// If the lock cannot be acquired nothing is written, whereas a failed release is reported with the
// figures already in place.
int32_t with_run_lock(WorkerJob* job, int64_t memory, bool set_memory, int32_t done) {
  HostLock* lock = job->worker->run_lock;
  if (lock != nullptr) {
    const int32_t rc = host_lock_acquire(lock);
    if (rc != 0) return rc;
  }
  if (set_memory) job->memory = memory;
  job->done_count = done;
  return lock != nullptr ? host_lock_release(lock) : 0;
}

// Lets a driver publish a figure of its own derived from the finished count.
int32_t published(const WorkerBody* body, const WorkerBodyOps* ops, int32_t finished) {
  return ops->published_done != nullptr ? ops->published_done(body, finished) : finished;
}

// One item with the cancel test before it and the done count published every
// step items; gives the item's failure.
int32_t run_item(WorkerBody* body, const WorkerBodyOps* ops, int32_t step, int32_t item) {
  const int32_t done = body->finished;
  // Publishing comes before the item: 25 items at step 10 publish 0, 10 and 20 here, and the final
  // 25 comes from WorkerJob_PublishEnd. A failed publish means the item is not run.
  if (done % step == 0) {
    const int32_t rc = WorkerJob_PublishDone(body->job, published(body, ops, done));
    if (rc != 0) return rc;
  }
  const int32_t rc = ops->item(body, item);
  if (rc != 0) return rc;
  // Reached only on success, so a failed item is not counted as finished.
  body->finished = done + 1;
  return 0;
}

// The item loop over the worker's own list; gives the first failure.
int32_t run_items(WorkerBody* body, const WorkerBodyOps* ops) {
  const int32_t step = Worker_PublishingStep(body->step_basis);
  for (int32_t i = 0; i < body->item_count; ++i) {
    // A cancel is not a failure: the loop gives 0, and finished falling short of item_count tells
    // run_body that items are left.
    if (WorkerJob_Cancelled(body->job)) return 0;
    const int32_t rc = run_item(body, ops, step, i);
    if (rc != 0) return rc;
  }
  return 0;
}

// The item loop over blocks taken from the shared cursor. A cancel leaves
// *emptied false: the body stopped with items left for others.
int32_t run_dealt_items(WorkerBody* body, const WorkerBodyOps* ops, WorkCursor* cursor, bool* emptied) {
  const int32_t step = Worker_PublishingStep(body->step_basis);
  int32_t first = 0;
  int32_t length = 0;
  for (;;) {
    if (WorkerJob_Cancelled(body->job)) return 0;
    if (!cursor->take(&first, &length)) break;
    // Grows as blocks are taken, so a cancel inside a block leaves finished below it. A cancel
    // between blocks leaves the two equal, which is why emptied is needed as well.
    body->item_count += length;
    for (int32_t k = 0; k < length; ++k) {
      if (WorkerJob_Cancelled(body->job)) return 0;
      const int32_t rc = run_item(body, ops, step, first + k);
      if (rc != 0) return rc;
    }
  }
  *emptied = true;
  return 0;
}

// Pool and settings, the hooks around the item loop, the final figures.
int32_t run_body(WorkerJob* job, const WorkerBodyOps* ops, int32_t item_count, int32_t step_basis,
                 WorkCursor* cursor, HostMessageHandler* handler) {
  WorkerBody body{};
  body.job = job;
  body.data = job->job_data;
  body.item_count = item_count;
  body.step_basis = step_basis;
  body.pool = host_create_pool(HostKernel_Get(), nullptr, ops->pool_name);
  if (body.pool == nullptr) return kStatusOutOfMemory;
  body.settings = static_cast<GraphExtSettings*>(host_pool_alloc(body.pool, sizeof(GraphExtSettings), true));
  if (body.settings == nullptr) {
    host_pool_destroy(body.pool);
    return kStatusOutOfMemory;
  }
  body.settings->pool = body.pool;
  body.settings->message_handler = handler;

  // A failing begin skips the items and the final publish, yet the end hook still runs, so end
  // must cope with a state that begin left half made.
  int32_t status = ops->begin != nullptr ? ops->begin(&body) : 0;
  if (status == 0) {
    bool emptied = false;
    status = cursor != nullptr ? run_dealt_items(&body, ops, cursor, &emptied) : run_items(&body, ops);
    // Also after a cancel or a failure, so the done count tells what was really finished.
    const int32_t rc = WorkerJob_PublishEnd(job, body.pool, published(&body, ops, body.finished));
    if (status == 0) status = rc;
    // With a cursor this holds for each worker that finds it empty after finishing its own blocks,
    // even one that took none, and other workers may still be busy with theirs.
    const bool all_finished = body.finished == body.item_count && (cursor == nullptr || emptied);
    if (status == 0 && all_finished && ops->after_items != nullptr) status = ops->after_items(&body);
  }
  if (ops->end != nullptr) {
    const int32_t rc = ops->end(&body);
    if (status == 0) status = rc;
  }
  // Comes after the end hook, which can still use the pool and the settings allocated in it.
  const int32_t destroyed = host_pool_destroy(body.pool);
  return status != 0 ? status : destroyed;
}

}  // namespace

// Longer runs publish more rarely, so the run lock is not taken for every item: 10 items publish
// at each one, 11 at every tenth.
int32_t Worker_PublishingStep(int64_t item_count) {
  if (item_count <= 10) return 1;
  if (item_count <= 1000) return 10;
  if (item_count <= 10000) return 100;
  return 200;
}

int32_t WorkerJob_PublishDone(WorkerJob* job, int32_t done) { return with_run_lock(job, 0, false, done); }

int32_t WorkerJob_PublishEnd(WorkerJob* job, HostPool* pool, int32_t done) {
  int64_t in_use = 0, peak = 0;
  const int32_t usage = pool->get_usage(pool, &in_use, &peak);
  // When the usage query fails the memory goes out as 0, but the done count is still published and
  // the failure returned.
  const int32_t rc = with_run_lock(job, usage == 0 ? in_use + peak : 0, true, done);
  return rc != 0 ? rc : usage;
}

int32_t WorkerBody_Run(WorkerJob* job, const WorkerBodyOps* ops, int32_t item_count, HostMessageHandler* handler) {
  if (job == nullptr || ops == nullptr || ops->item == nullptr || item_count < 0) return kStatusBadArgument;
  if (item_count == 0 && ops->end_at_once_when_empty != 0) return 0;
  return run_body(job, ops, item_count, item_count, nullptr, handler);
}

int32_t WorkerBody_RunDealt(WorkerJob* job, const WorkerBodyOps* ops, WorkCursor* cursor, int32_t share,
                            HostMessageHandler* handler) {
  if (job == nullptr || ops == nullptr || ops->item == nullptr || cursor == nullptr || share < 0)
    return kStatusBadArgument;
  if (cursor->count() == 0 && ops->end_at_once_when_empty != 0) return 0;
  // The item count starts at 0 and grows with the blocks taken; share sets only the publishing
  // step, not how many items this worker gets.
  return run_body(job, ops, 0, share, cursor, handler);
}
