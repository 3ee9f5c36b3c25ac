/*
 * Runs single-source searches over compact adjacencies, reusing one state, one heap and one
 * reached list. A searcher is opened once, run for many sources and closed; each run first wipes
 * what the previous one left in the state, which it knows from the reached list. The adjacencies
 * belong to the run and are only read here, so several searchers can share them.
 */
#include "brontelk/src/path_stats/path_stats_search.h"

#include <algorithm>

#include "brontelk/src/paths/compact_searches.h"
#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/graph/init_flag_check.h"
#include "core/containers/indexed_heap.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

int32_t PathAdjacencies::build(const Graph* graph, HostPool* pool, int32_t selector) {
  const bool weighted = PathWeighting_Asked(selector, PathWeighting::weighted);
  const bool unweighted = PathWeighting_Asked(selector, PathWeighting::unweighted);
  // Provisional, from the graph type alone; the test below withdraws it when no weighted adjacency
  // was built.
  weighted_serves_both_ = Graph_GetType(graph) != kGraphDirectedBoth;
  if (weighted) {
    CompactAdjacencyRequest request;
    request.direction = AdjacencyDirection::out;
    request.lengths = AdjacencyLengths::weight;
    const int32_t status = weighted_.build(graph, pool, request);
    if (status != kStatusOk) return status;
  }
  // With selector 3 on a type whose entries coincide, only the weighted adjacency is built and
  // serves both. With selector 2 the flag is reset, because of() would otherwise hand out the
  // weighted one that was never filled.
  if (unweighted && !(weighted && weighted_serves_both_)) {
    weighted_serves_both_ = false;
    return unweighted_.build(graph, pool, CompactAdjacencyRequest{});
  }
  return kStatusOk;
}

const CompactAdjacency& PathAdjacencies::of(PathWeighting weighting) const {
  return weighting == PathWeighting::weighted || weighted_serves_both_ ? weighted_ : unweighted_;
}

int32_t PathSearcher_Open(PathSearcher* searcher, const Graph* graph, GraphExtSettings* settings,
                          GraphShortPathState* state, const PathAdjacencies* adjacencies) {
  *searcher = PathSearcher{};
  searcher->graph = graph;
  searcher->settings = settings;
  searcher->state = state;
  searcher->adjacencies = adjacencies;
  const int32_t n = Graph_NodeCount(graph);
  // An empty graph has no source to search from, so the heap and list stay null, which Close
  // accepts.
  if (n == 0) return kStatusOk;
  searcher->heap = IndexedHeap_Create(settings, n);
  searcher->reached =
      static_cast<int32_t*>(host_pool_alloc(settings->pool, static_cast<size_t>(n) * sizeof(int32_t), false));
  // Whatever was allocated stays in the searcher, so the caller must call Close after a failure as
  // well.
  if (searcher->heap == nullptr || searcher->reached == nullptr) return kStatusOutOfMemory;
  // The first search relies on this pass: its reached count is 0, so it has nothing listed to
  // forget.
  CompactPaths_Clean(n, state->pred, state->dist, state->colour);
  return kStatusOk;
}

void PathSearcher_Close(PathSearcher* searcher) {
  if (searcher->heap != nullptr) IndexedHeap_Destroy(searcher->heap);
  if (searcher->reached != nullptr) host_pool_free(searcher->settings->pool, searcher->reached);
  searcher->heap = nullptr;
  searcher->reached = nullptr;
  searcher->reached_count = 0;
}

namespace {

// A quarter of the graph: with 100 nodes, 25 reached give 100 and a whole clean, while 24 give 96
// and are forgotten one by one.
constexpr int64_t kWholeCleanShare = 4;

int32_t check(const PathSearcher* searcher, PathWeighting weighting) {
  if (weighting == PathWeighting::weighted) {
    return GraphShortPath_CheckDijkstra(searcher->graph, searcher->settings, 0, 0);
  }
  return Graph_RequireInit(searcher->graph, searcher->settings, GraphBFS_Init, u"GraphBFS_Init",
                           u"GraphShortPath_DijkstraUnWeighted");
}

}  // namespace

// Only a passed check is remembered, so a failed one is repeated at the next call. The state keeps
// this search's distances until the next run, and the caller must read them before then.
int32_t PathSearcher_Run(PathSearcher* searcher, PathWeighting weighting, int32_t source) {
  int32_t& checked = searcher->checked[static_cast<int32_t>(weighting)];
  if (checked == 0) {
    const int32_t status = check(searcher, weighting);
    if (status != kStatusOk) return status;
    checked = 1;
  }
  GraphShortPathState* state = searcher->state;
  // What a search reached is forgotten node by node; when that is much of the
  // graph, one pass over the arrays in order is quicker and costs no more.
  const int32_t n = state->node_count;
  // Must come before the new search, which overwrites the reached list that says what to wipe. The
  // scan may have sorted that list, but it still holds the same nodes. The product is 64-bit
  // because four times a large count can exceed 32 bits.
  if (int64_t{searcher->reached_count} * kWholeCleanShare >= n)
    CompactPaths_Clean(n, state->pred, state->dist, state->colour);
  else
    CompactPaths_Forget(searcher->reached, searcher->reached_count, state->pred, state->dist, state->colour);
  const CompactAdjacency& adjacency = searcher->adjacencies->of(weighting);
  if (weighting == PathWeighting::weighted) {
    searcher->reached_count = CompactPaths_DijkstraReached(adjacency, source, state->colour, state->pred,
                                                           state->dist, searcher->heap, searcher->reached);
  } else {
    searcher->reached_count =
        CompactPaths_HopsReached(adjacency, source, state->pred, state->dist, state->colour, searcher->reached);
  }
  return kStatusOk;
}
