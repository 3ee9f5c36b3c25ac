#include "brontelk/src/path_stats/path_stats_search.h"

#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/paths/unweighted_paths.h"
#include "core/graph/graph_access.h"
#include "core/containers/indexed_heap.h"
#include "host/status.h"

int32_t PathSearcher_Open(PathSearcher* searcher, const Graph* graph, GraphExtSettings* settings,
                          GraphShortPathState* state) {
  *searcher = PathSearcher{};
  searcher->graph = graph;
  searcher->settings = settings;
  searcher->state = state;
  const int32_t n = Graph_NodeCount(graph);
  searcher->head.settings = settings;
  searcher->head.node_count = n;
  searcher->head.colour = state->colour;
  searcher->head.distance = state->dist;
  if (n == 0) return kStatusOk;
  searcher->head.heap = IndexedHeap_Create(settings, n);
  return searcher->head.heap != nullptr ? kStatusOk : kStatusOutOfMemory;
}

void PathSearcher_Close(PathSearcher* searcher) {
  if (searcher->head.heap != nullptr) IndexedHeap_Destroy(searcher->head.heap);
  searcher->head.heap = nullptr;
}

int32_t PathSearcher_Run(PathSearcher* searcher, PathWeighting weighting, int32_t source) {
  GraphShortPathState* state = searcher->state;
  if (weighting == PathWeighting::weighted) {
    return GraphShortPath_DijkstraMem(searcher->graph, nullptr, searcher->settings, 0, 0, source, state->colour,
                                      state->pred, state->dist, nullptr, &searcher->head);
  }
  return GraphShortPath_DijkstraUnWeighted(searcher->graph, nullptr, searcher->settings, source, state->pred,
                                           state->dist, nullptr, state->colour, state->queue, nullptr);
}
