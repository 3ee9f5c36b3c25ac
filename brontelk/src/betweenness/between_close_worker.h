// The worker thread of the threaded betweenness and closeness run: its dealt
// sources searched into a private state, added into the shared results at its end.
#pragma once

#include <cstdint>

#include "brontelk/src/betweenness/source_search.h"
#include "core/threads/worker.h"

struct GraphCentrOptions;
class SearchGraph;
struct WorkListEntry;

// Job data of one worker, zero-filled by the driver.
struct GraphCentrBetweenCloseWork {
  const SearchGraph* graph;  // the run's, shared read-only
  const GraphCentrOptions* options;
  const WorkListEntry* dealt;  // positions in the source list
  const int32_t* sources;      // the run's source list
  BetweenCloseTargets shared;  // the caller's result arrays
  double largest_distance;     // the worker's, written at its end
  int32_t weighted;
};

// Entry of each worker thread. The job status is the first failure (no
// memory for the private pool, state or scratch, or the run lock failing),
// else the private pool's destroy result. A cancelled worker stops before its
// next search and adds nothing to the shared results.
int32_t GraphCentr_BetweenCloseWorker(WorkerJob* job);
