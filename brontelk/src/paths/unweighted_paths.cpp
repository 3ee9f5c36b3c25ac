#include "brontelk/src/paths/unweighted_paths.h"

#include "brontelk/src/paths/graph_bfs.h"
#include "core/graph/init_flag_check.h"
#include "brontelk/src/paths/path_distance.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_init_flags.h"
#include "core/util/missing_value.h"
#include "host/status.h"

namespace {

double second_length(const Graph* graph, const GraphLink* link) {
  const double value = GraphLink_Weight2(link, graph);
  return IsMissingValue(value) ? 1.0 : value;
}

// Fills hops (and len2) of the nodes on i's pred chain that are not done yet.
// Walking each chain to its root would cost the sum of all depths, O(n^2) on
// a path; instead the chain is walked up only to the first node already done,
// its pred links reversed on the way, and walked back down restoring them,
// each node counted from its parent. Every node is thus done once.
int32_t fill_chain(const Graph* graph, int32_t i, int32_t* pred, double* hops, double* len2) {
  const int32_t n = graph->node_count;
  // Up to a root (its own predecessor) or a node done; a chain longer than n
  // or leaving 0 to n - 1 can only come from a callback writing pred.
  int32_t top = i;
  for (int64_t steps = 0; pred[top] != top && hops[top] == kInfiniteDistance; ++steps) {
    const int32_t up = pred[top];
    if (up < 0 || up >= n || steps >= n) return kStatusBadArgument;
    top = up;
  }

  // Reverse the links from i up to top; i's reversed link points to itself.
  int32_t current = i;
  int32_t next = pred[i];
  pred[i] = i;
  while (next != top) {
    const int32_t up = pred[next];
    pred[next] = current;
    current = next;
    next = up;
  }

  // Back down from top to i, restoring the links. A root counts from 0.
  const bool root = pred[top] == top;
  double depth = root ? 0.0 : hops[top];
  double length = root || len2 == nullptr ? 0.0 : len2[top];
  int32_t status = kStatusOk;
  int32_t parent = top;
  for (;;) {
    const int32_t down = pred[current];
    pred[current] = parent;
    depth += 1.0;
    hops[current] = depth;
    if (len2 != nullptr) {
      int32_t found = kStatusOk;
      const GraphLink* link = Graph_FindLink(graph, parent, current, &found);
      if (found != kStatusOk && status == kStatusOk) status = found;
      length += second_length(graph, link);
      len2[current] = length;
    }
    if (current == i) break;
    parent = current;
    current = down;
  }
  return status;
}

}  // namespace

int32_t GraphShortPath_DijkstraUnWeighted(const Graph* graph, const GraphBFSVisitor* visitor,
                                          GraphExtSettings* settings, int32_t source, int32_t* pred, double* hops,
                                          double* len2, int32_t* colour, Queue* queue, void* user) {
  if (graph == nullptr) return kStatusBadArgument;
  int32_t status =
      Graph_RequireInit(graph, settings, GraphBFS_Init, u"GraphBFS_Init", u"GraphShortPath_DijkstraUnWeighted");
  if (status != kStatusOk) return status;
  const int32_t n = Graph_NodeCount(graph);
  if (settings == nullptr || graph->nodes == nullptr || pred == nullptr || hops == nullptr || source < 0 ||
      source >= n) {
    return kStatusBadArgument;
  }

  for (int32_t i = 0; i < n; ++i) {
    pred[i] = i;
    hops[i] = kInfiniteDistance;
  }
  hops[source] = 0.0;
  if (len2 != nullptr) {
    for (int32_t i = 0; i < n; ++i) len2[i] = kInfiniteDistance;
    len2[source] = 0.0;
  }

  status = GraphBFS_Traverse(graph, visitor, settings, source, queue, colour, pred, user);
  if (status != kStatusOk) return status;

  for (int32_t i = 0; i < n; ++i) {
    if (pred[i] == i || hops[i] != kInfiniteDistance) continue;
    status = fill_chain(graph, i, pred, hops, len2);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}
