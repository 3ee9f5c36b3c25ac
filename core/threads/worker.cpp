#include "core/threads/worker.h"

#include <initializer_list>

#include "host/host_sync.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The host calls this with the job block; the job status is stored before the
// exit event is set, so whoever sees the event sees the status.
int64_t worker_thread_entry(void* argument) {
  auto* job = static_cast<WorkerJob*>(argument);
  const int32_t status = job->worker->body(job);
  job->status = status;
  host_thread_end_work();
  return status;
}

// Destroys the worker's handles in order, forgetting each one that went, so a
// second attempt never destroys a handle twice. 0 or the first failure.
int32_t destroy_handles(Worker* worker) {
  if (worker->journal != nullptr) {
    const int32_t rc = host_journal_destroy(worker->journal);
    if (rc != 0) return rc;
    worker->journal = nullptr;
  }
  if (worker->thread != nullptr) {
    const int32_t rc = host_thread_release(worker->thread);
    if (rc != 0) return rc;
    worker->thread = nullptr;
  }
  for (HostEvent** event : {&worker->exit_event, &worker->job_complete_event, &worker->job_event}) {
    if (*event == nullptr) continue;
    const int32_t rc = host_event_destroy(*event);
    if (rc != 0) return rc;
    *event = nullptr;
  }
  return 0;
}

}  // namespace

Worker* Worker_Create(GraphExtSettings* settings, int32_t index, WorkerBodyFn body, void* job_data,
                      HostLock* run_lock, int32_t* status) {
  if (settings == nullptr || settings->pool == nullptr || body == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  auto* worker = static_cast<Worker*>(host_pool_alloc(settings->pool, sizeof(Worker), true));
  if (worker == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  worker->settings = settings;
  worker->journal = host_create_journal("thread_journal");
  worker->exit_event = host_create_event("event_exit");
  worker->job_complete_event = host_create_event("event_job_complete");
  worker->job_event = host_create_event("event_job");
  if (worker->journal == nullptr || worker->exit_event == nullptr || worker->job_complete_event == nullptr ||
      worker->job_event == nullptr) {
    *status = kStatusOutOfMemory;
    // A handle that cannot be destroyed keeps the record, which still names it.
    if (destroy_handles(worker) == 0) host_pool_free(settings->pool, worker);
    return nullptr;
  }
  *status = kStatusOk;
  worker->thread_index = index;
  worker->run_lock = run_lock;
  worker->body = body;
  worker->job.settings = settings;
  worker->job.worker = worker;
  worker->job.thread_index = index;
  worker->job.job_data = job_data;
  worker->start.entry = worker_thread_entry;
  worker->start.argument = &worker->job;
  worker->start.exit_event = worker->exit_event;
  return worker;
}

int32_t Worker_Start(Worker* worker) {
  // A second start would lose the first thread while it still runs.
  if (worker == nullptr || worker->thread != nullptr) return kStatusBadArgument;
  worker->thread = host_create_thread(&worker->start, worker->journal, "GenThread");
  return worker->thread != nullptr ? kStatusOk : kStatusBadArgument;
}

int32_t Worker_Destroy(Worker* worker) {
  if (worker == nullptr) return 0;
  // Its handles and record must outlive the thread that reads them.
  Workers_CancelAndJoin(&worker, 1);
  const int32_t rc = destroy_handles(worker);
  if (rc != 0) return rc;
  return host_pool_free(worker->settings->pool, worker);
}

void WorkerJob_Cancel(WorkerJob* job) { __atomic_store_n(&job->cancel, 1, __ATOMIC_RELAXED); }

bool WorkerJob_Cancelled(const WorkerJob* job) { return __atomic_load_n(&job->cancel, __ATOMIC_RELAXED) != 0; }

bool Worker_Exited(Worker* worker) {
  if (worker->thread == nullptr) return false;
  return host_thread_ended(worker->thread) || host_event_is_set(worker->exit_event);
}
