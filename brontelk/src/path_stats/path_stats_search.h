// One thread's means of running single-source searches for the path
// statistics: searches over the run's compact adjacencies into the
// shortest-path state, with a heap and a list of reached nodes that every
// search reuses, so that a run over all sources allocates only at its start
// and each search costs what it reaches: the state is cleaned once when the
// searcher opens, and each search first forgets the nodes the last one reached.
#pragma once

#include <cstdint>

#include "brontelk/src/path_stats/path_stats_tally.h"
#include "core/adjacency/compact_adjacency.h"

struct Graph;
struct GraphExtSettings;
struct GraphShortPathState;
struct HostPool;
struct IndexedHeap;

// The adjacencies of one run, built once on the calling thread and read by
// every worker: breadth-first searches follow every entry, Dijkstra the
// out-entries with link attribute 60 as length. On types 0 and 1 the two
// are the same entries, so one adjacency serves both weightings.
class PathAdjacencies {
 public:
  // For the weightings option 162 asks for; 0 or 0x803fc002.
  int32_t build(const Graph* graph, HostPool* pool, int32_t selector);
  const CompactAdjacency& of(PathWeighting weighting) const;

 private:
  CompactAdjacency weighted_;
  CompactAdjacency unweighted_;
  bool weighted_serves_both_ = false;
};

struct PathSearcher {
  const Graph* graph;
  GraphExtSettings* settings;  // messages of the checks and the pool of the heap and queue
  GraphShortPathState* state;
  const PathAdjacencies* adjacencies;
  IndexedHeap* heap;
  int32_t* reached;                      // n entries: the nodes the last search reached, the source first
  int32_t reached_count;
  int32_t checked[kPathWeightings];      // 1 once the weighting's checks passed
};

// Fills the searcher around an existing state, makes its heap and reached list
// (none for an empty graph) and cleans the state. 0 or 0x803fc002.
int32_t PathSearcher_Open(PathSearcher* searcher, const Graph* graph, GraphExtSettings* settings,
                          GraphShortPathState* state, const PathAdjacencies* adjacencies);
void PathSearcher_Close(PathSearcher* searcher);

// Distances from the source into the state's distance array, infinite where
// the search did not reach, and the nodes reached into the reached list:
// Dijkstra on link attribute 60, or hop counts by breadth-first search.
// Searches may follow each other in any order of weightings. The first search
// of each weighting makes the checks that the search over the graph makes
// (Init flag, weights), with their messages; their code, else 0.
int32_t PathSearcher_Run(PathSearcher* searcher, PathWeighting weighting, int32_t source);
