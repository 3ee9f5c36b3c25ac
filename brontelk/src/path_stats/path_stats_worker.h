// The worker thread of the threaded shortest-path statistics: its sources
// from one work list, both weightings, figures into records of its own.
#pragma once

#include <cstdint>

#include "brontelk/src/path_stats/path_stats_tally.h"
#include "core/threads/worker.h"

struct Graph;
class PathAdjacencies;
struct GraphSummaryOptions;
struct GraphSummaryResults;
struct WorkListEntry;

// Job data of one worker, zero-filled by the driver.
struct GraphSummaryShortPathWork {
  const Graph* graph;
  const PathAdjacencies* adjacencies;  // the run's, shared read-only
  GraphSummaryResults* results;  // the worker's own: eccentricities of its sources, in-eccentricity maxima
  const GraphSummaryOptions* options;
  const WorkListEntry* sources;
  // Shared, indexed by source: each source's distance sum, written only by
  // the worker that has the source; null for a weighting not asked for.
  double* source_sums[kPathWeightings];
  PathTally tallies[kPathWeightings];  // the worker's pair counts and diameters
};

// Entry of each worker thread; the job status is the first failure (a failed
// search, no memory for the private pool, state or heap), else the private
// pool's destroy result. A cancelled worker stops before its next source.
int32_t GraphSummary_ShortPathWorker(WorkerJob* job);
