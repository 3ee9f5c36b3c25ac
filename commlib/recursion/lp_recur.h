// Refinement of large communities on one machine: every community above
// the size limit (option 240) is solved again as a network of its own on the
// recursion pool; communities within the limit keep their nodes, numbered
// densely first, and the pieces of the large ones take the numbers after
// them, worker after worker.
#pragma once

#include <cstdint>

#include "commlib/recursion/recur_pool.h"
#include "community/state/comm_app.h"

// The options every sub-solve runs with: one resolution of 1.0, 20 passes,
// tolerance 0.001, no diameter limit, light links at 10 percent, limits
// combined as 0; the size limit stays.
void setSubRunOptions(CommOptions* options);

// At most this many recursion workers: the node mark is one byte.
constexpr int32_t kRecurMaxWorkers = 255;

// 0 with the new numbers in `labels` and the new count in the state's
// community count; otherwise the labels, the count and the options copy as
// they were: 0x803fc002, 0x803fc009, 7, a worker command's status or the
// first failing job's status. The options copy holds the sub-solves' values
// while the pool runs and is restored on every path.
int32_t lpRecurT(CommApp* app, int32_t* labels, const int32_t* sizes);

struct RecurState;

// Builds the pool of `workers` workers and runs one dispatch over the
// state's range, the jobs with the run's settings, `ferqon` and options as
// they are now: 0, the construction's or the dispatch's status, or the first
// failing job's. On return every thread has ended, or *threads_left (and the
// run's threads_left) says some could not be stopped and still read the
// state and its arrays.
int32_t runRecurPool(CommApp* app, RecurState* state, int32_t workers, const RecurHooks& hooks,
                     bool* threads_left);
// Each worker's pieces after the small numbers, worker after worker: the
// marked nodes' numbers grow by their worker's offset and the marks clear.
// The new count.
int32_t renumberPieces(RecurState* state, int32_t nodes, int32_t workers);

// The same with hooks of the caller's (a replaced job, in tests and in the grid variant).
int32_t lpRecurWithHooks(CommApp* app, int32_t* labels, const int32_t* sizes, const RecurHooks& hooks);
