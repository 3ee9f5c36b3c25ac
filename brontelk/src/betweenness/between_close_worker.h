// The worker thread of the threaded betweenness and closeness run: the
// sources it takes from the run's cursor searched into a private state, added
// into the shared results at its end.
#pragma once

#include <cstdint>

#include "brontelk/src/betweenness/source_search.h"
#include "core/threads/worker.h"

class SearchGraph;
class StripedSum;
class WorkCursor;
struct GraphCentrOptions;

// Job data of one worker, zero-filled by the driver.
struct GraphCentrBetweenCloseWork {
  const SearchGraph* graph;  // the run's, shared read-only
  const GraphCentrOptions* options;
  WorkCursor* cursor;          // positions in the source list, shared: a search's batch at a time
  const int32_t* sources;      // the run's source list
  BetweenCloseTargets shared;  // the caller's result arrays
  // The entries every worker adds to: n node entries, then m link entries.
  StripedSum* sum;
  double largest_distance;  // the worker's, written at its end
  int32_t weighted;
  int32_t share;         // sources a worker can expect: sets the publishing step
  int32_t first_stripe;  // where this worker starts adding
};

// Entry of each worker thread. The job status is the first failure (no
// memory for the private pool, state or scratch, or the run lock failing),
// else the private pool's destroy result. A cancelled worker stops before its
// next search and adds nothing to the shared results.
int32_t GraphCentr_BetweenCloseWorker(WorkerJob* job);
