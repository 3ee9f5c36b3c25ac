#include "core/threads/worker_body.h"

#include "host/host_sync.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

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

int32_t published(const WorkerBody* body, const WorkerBodyOps* ops, int32_t finished) {
  return ops->published_done != nullptr ? ops->published_done(body, finished) : finished;
}

// The item loop; gives the first failure.
int32_t run_items(WorkerBody* body, const WorkerBodyOps* ops) {
  const int32_t step = Worker_PublishingStep(body->step_basis);
  for (int32_t i = 0; i < body->item_count; ++i) {
    if (WorkerJob_Cancelled(body->job)) return 0;
    if (i % step == 0) {
      const int32_t rc = WorkerJob_PublishDone(body->job, published(body, ops, i));
      if (rc != 0) return rc;
    }
    const int32_t rc = ops->item(body, i);
    if (rc != 0) return rc;
    body->finished = i + 1;
  }
  return 0;
}

}  // namespace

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
  const int32_t rc = with_run_lock(job, usage == 0 ? in_use + peak : 0, true, done);
  return rc != 0 ? rc : usage;
}

int32_t WorkerBody_Run(WorkerJob* job, const WorkerBodyOps* ops, int32_t item_count, HostMessageHandler* handler) {
  if (job == nullptr || ops == nullptr || ops->item == nullptr || item_count < 0) return kStatusBadArgument;
  if (item_count == 0 && ops->end_at_once_when_empty != 0) return 0;

  WorkerBody body{};
  body.job = job;
  body.data = job->job_data;
  body.item_count = item_count;
  body.step_basis = item_count;
  body.pool = host_create_pool(HostKernel_Get(), nullptr, ops->pool_name);
  if (body.pool == nullptr) return kStatusOutOfMemory;
  body.settings = static_cast<GraphExtSettings*>(host_pool_alloc(body.pool, sizeof(GraphExtSettings), true));
  if (body.settings == nullptr) {
    host_pool_destroy(body.pool);
    return kStatusOutOfMemory;
  }
  body.settings->pool = body.pool;
  body.settings->message_handler = handler;

  int32_t status = ops->begin != nullptr ? ops->begin(&body) : 0;
  if (status == 0) {
    status = run_items(&body, ops);
    // Also after a cancel or a failure, so the done count tells what was really finished.
    const int32_t rc = WorkerJob_PublishEnd(job, body.pool, published(&body, ops, body.finished));
    if (status == 0) status = rc;
    if (status == 0 && body.finished == item_count && ops->after_items != nullptr) status = ops->after_items(&body);
  }
  if (ops->end != nullptr) {
    const int32_t rc = ops->end(&body);
    if (status == 0) status = rc;
  }
  const int32_t destroyed = host_pool_destroy(body.pool);
  return status != 0 ? status : destroyed;
}
