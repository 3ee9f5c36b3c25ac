// One host thread of a threaded run: its journal, its exit event and the job
// block its body receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kernel.h"

struct GraphExtSettings;
struct Worker;

// The single argument of a worker body.
struct WorkerJob {
  GraphExtSettings* settings;  // the driver's settings
  Worker* worker;
  int32_t thread_index;
  int32_t status;  // 0 until the body ends
  int32_t cancel;  // 1 asks the body to stop before its next item
  int32_t reserved0;
  int64_t memory;      // bytes the body's private pool held at its end (under the run lock)
  int32_t done_count;  // items finished (under the run lock)
  int32_t reserved1;
  void* job_data;  // the driver's per-thread work record
};
static_assert(offsetof(WorkerJob, settings) == 0);
static_assert(offsetof(WorkerJob, worker) == 8);
static_assert(offsetof(WorkerJob, thread_index) == 16);
static_assert(offsetof(WorkerJob, status) == 20);
static_assert(offsetof(WorkerJob, cancel) == 24);
static_assert(offsetof(WorkerJob, memory) == 32);
static_assert(offsetof(WorkerJob, done_count) == 40);
static_assert(offsetof(WorkerJob, job_data) == 48);
static_assert(sizeof(WorkerJob) == 56);

// A worker body: runs the thread's items and gives the job status.
using WorkerBodyFn = int32_t (*)(WorkerJob* job);

struct Worker {
  int32_t thread_index;
  int32_t reserved;
  HostThreadStart start;  // entry, the job block as argument, the exit event
  GraphExtSettings* settings;
  HostThread* thread;  // set once started
  HostJournal* journal;
  HostLock* run_lock;  // shared, not owned
  HostEvent* exit_event;
  HostEvent* job_complete_event;
  HostEvent* job_event;
  WorkerJob job;
  // The body the thread entry calls; kept apart from the start record so the
  // host calls an entry of exactly its own type.
  WorkerBodyFn body;
};
static_assert(offsetof(Worker, thread_index) == 0);
static_assert(offsetof(Worker, start) == 8);
static_assert(offsetof(Worker, settings) == 88);
static_assert(offsetof(Worker, thread) == 96);
static_assert(offsetof(Worker, journal) == 104);
static_assert(offsetof(Worker, run_lock) == 112);
static_assert(offsetof(Worker, exit_event) == 120);
static_assert(offsetof(Worker, job_complete_event) == 128);
static_assert(offsetof(Worker, job_event) == 136);
static_assert(offsetof(Worker, job) == 144);
static_assert(sizeof(Worker) == 208);

// Null with 0x803fc002 when memory or a host object runs out, 0x803fc003 for bad arguments.
Worker* Worker_Create(GraphExtSettings* settings, int32_t index, WorkerBodyFn body, void* job_data,
                      HostLock* run_lock, int32_t* status);
// 0, or 0x803fc003 when the host cannot create the thread (or the worker was already started).
int32_t Worker_Start(Worker* worker);
// 0 or the first non-zero host result; a running thread is cancelled and waited for first.
int32_t Worker_Destroy(Worker* worker);

// Cancel flag access, safe while the body runs.
void WorkerJob_Cancel(WorkerJob* job);
bool WorkerJob_Cancelled(const WorkerJob* job);
// True once the worker's thread was started and has ended.
bool Worker_Exited(Worker* worker);
