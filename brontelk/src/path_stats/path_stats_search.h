// One thread's means of running single-source searches for the path
// statistics: the shortest-path state and a heap that every weighted search
// reuses, so a run over all sources allocates only at its start.
#pragma once

#include <cstdint>

#include "brontelk/src/path_stats/path_stats_tally.h"
#include "brontelk/src/paths/path_work_head.h"

struct Graph;
struct GraphExtSettings;
struct GraphShortPathState;

struct PathSearcher {
  const Graph* graph;
  GraphExtSettings* settings;  // messages of the searches and the pool of the heap
  GraphShortPathState* state;
  GraphPathWorkHead head;      // carries the reused heap to Dijkstra
};

// Fills the searcher around an existing state and makes its heap (none for
// an empty graph). 0 or 0x803fc002.
int32_t PathSearcher_Open(PathSearcher* searcher, const Graph* graph, GraphExtSettings* settings,
                          GraphShortPathState* state);
void PathSearcher_Close(PathSearcher* searcher);

// Distances from the source into the state's distance array: Dijkstra on
// link attribute 60, or hop counts by breadth-first search. The search's status.
int32_t PathSearcher_Run(PathSearcher* searcher, PathWeighting weighting, int32_t source);
