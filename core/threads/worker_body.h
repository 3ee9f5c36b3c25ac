// The body every threaded analysis runs on its worker threads: a private pool
// and settings record, the item loop with cancel test and done-count
// publishing, the final memory figure and done count under the run lock.
// An analysis supplies only its hooks.
#pragma once

#include <cstdint>

#include "core/threads/worker.h"

class WorkCursor;
struct GraphExtSettings;
struct HostMessageHandler;
struct HostPool;
struct WorkerBody;

using WorkerBodyStepFn = int32_t (*)(WorkerBody* body);
using WorkerBodyItemFn = int32_t (*)(WorkerBody* body, int32_t item);
using WorkerBodyDoneFn = int32_t (*)(const WorkerBody* body, int32_t items_finished);

struct WorkerBodyOps {
  const char* pool_name;
  int32_t end_at_once_when_empty;  // 1: no pool, no publication, status 0 for an empty list
  // After the private pool and settings exist: private records, options copy. Optional.
  WorkerBodyStepFn begin;
  // One item (its number in the worker's own list, or in the shared list of a
  // dealt run); a non-zero result ends the body with that status.
  WorkerBodyItemFn item;
  // After the last item was finished and published, never after a cancel or a failure: merges. Optional.
  WorkerBodyStepFn after_items;
  // Last, whenever begin was called, before the private pool goes: what lives outside it. Optional.
  WorkerBodyStepFn end;
  // The done count published for a number of finished items; the identity when null
  // (a body that runs its list twice reports passes as one list).
  WorkerBodyDoneFn published_done;
};

// The state handed to the hooks.
struct WorkerBody {
  WorkerJob* job;
  void* data;                  // the job data
  HostPool* pool;              // private
  GraphExtSettings* settings;  // private, zero-filled: the pool and, when given, the message handler
  int32_t item_count;  // of a dealt run: the items taken so far
  int32_t step_basis;  // list length that sets the publishing step; begin may change it
  int32_t finished;    // items finished so far
  void* local;         // free for the hooks
};

// 1 for lists of up to 10 items, 10 up to 1000, 100 up to 10000, 200 beyond.
int32_t Worker_PublishingStep(int64_t item_count);

// Stores a done count under the run lock; 0 or the lock's failure.
int32_t WorkerJob_PublishDone(WorkerJob* job, int32_t done);
// Under the run lock: memory figure = the pool's two usage counters, done count.
int32_t WorkerJob_PublishEnd(WorkerJob* job, HostPool* pool, int32_t done);

// Runs item_count items with the hooks and gives the job status: the first
// failure, else the private pool's destroy result. A cancelled body stops
// before its next item and publishes the items it actually finished.
int32_t WorkerBody_Run(WorkerJob* job, const WorkerBodyOps* ops, int32_t item_count, HostMessageHandler* handler);

// The same with the items taken from a cursor that every worker of the run
// shares, block by block until none is left; share (the items one worker can
// expect) sets the publishing step. The item hook receives the items' own
// numbers; after_items runs once the cursor is empty and every item this
// worker took is finished.
int32_t WorkerBody_RunDealt(WorkerJob* job, const WorkerBodyOps* ops, WorkCursor* cursor, int32_t share,
                            HostMessageHandler* handler);
