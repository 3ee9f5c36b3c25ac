#include "brontelk/src/neighbourhood/clustering.h"

#include <algorithm>

#include "brontelk/src/neighbourhood/clustering_triangles.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "host/status.h"

namespace {

// Entries read by the triangle listing per entry read by the walks, roughly,
// above which the listing is taken.
constexpr int64_t kWalkCostPerEntry = 16;

// Calls visit(v) for each listed node within 0 to n - 1.
template <typename Visit>
void for_listed(int32_t n, int32_t count, const int32_t* sources, Visit visit) {
  const int32_t listed = sources == nullptr ? n : count;
  for (int32_t k = 0; k < listed; ++k) {
    const int32_t v = sources == nullptr ? k : sources[k];
    if (v >= 0 && v < n) visit(v);
  }
}

// The pairs t of one node: its neighbours marked, their lists walked.
double walked_pairs(const GraphNode* v, int32_t* mark) {
  const int32_t length = GraphNode_LinkCount(v);
  for (int32_t i = 0; i < length; ++i) {
    const GraphNode* u = GraphLink_OtherEnd(GraphNode_GetLink(v, i), v);
    if (u != v) mark[u->index] = 1;
  }
  int64_t pairs = 0;
  for (int32_t i = 0; i < length; ++i) {
    const GraphNode* u = GraphLink_OtherEnd(GraphNode_GetLink(v, i), v);
    // A self-link is no neighbour here either: walking v's own list again
    // would count every marked neighbour as linked to v.
    if (u == v) continue;
    const int32_t u_length = GraphNode_LinkCount(u);
    for (int32_t j = 0; j < u_length; ++j) {
      const GraphNode* w = GraphLink_OtherEnd(GraphNode_GetLink(u, j), u);
      if (w != v && w != u && mark[w->index] == 1) ++pairs;
    }
  }
  for (int32_t i = 0; i < length; ++i) mark[GraphLink_OtherEnd(GraphNode_GetLink(v, i), v)->index] = 0;
  return static_cast<double>(pairs);
}

double coefficient(const GraphNode* v, double pairs) {
  const int32_t length = GraphNode_LinkCount(v);
  bool self_link = false;
  for (int32_t i = 0; i < length && !self_link; ++i) self_link = GraphLink_OtherEnd(GraphNode_GetLink(v, i), v) == v;
  const double d = self_link ? length - 1.0 : static_cast<double>(length);
  return d > 1.0 ? pairs / (d * (d - 1.0)) : 0.0;
}

// True when walking the listed nodes' neighbour lists would read more than
// listing the triangles of the whole graph.
bool listing_cheaper(const Graph* graph, int32_t count, const int32_t* sources) {
  const int32_t type = Graph_GetType(graph);
  if (type != kGraphUndirected && type != kGraphDirectedBoth) return false;
  const int32_t n = Graph_NodeCount(graph);
  int64_t walk = 0;
  int64_t entries = 0;
  for (int32_t v = 0; v < n; ++v) entries += GraphNode_LinkCount(Graph_GetNode(graph, v));
  for_listed(n, count, sources, [&](int32_t v) {
    const GraphNode* node = Graph_GetNode(graph, v);
    for (int32_t i = 0; i < GraphNode_LinkCount(node); ++i)
      walk += GraphNode_LinkCount(GraphLink_OtherEnd(GraphNode_GetLink(node, i), node));
  });
  return walk > kWalkCostPerEntry * entries;
}

}  // namespace

int32_t GraphCentr_Clustering(const Graph* graph, HostPool* pool, int32_t* mark, double* result, int32_t count,
                              const int32_t* sources) {
  if (graph == nullptr || pool == nullptr || mark == nullptr || result == nullptr) return kStatusBadArgument;
  const int32_t n = Graph_NodeCount(graph);
  std::fill(mark, mark + n, 0);
  if (!listing_cheaper(graph, count, sources)) {
    std::fill(result, result + n, 0.0);
    for_listed(n, count, sources, [&](int32_t v) {
      const GraphNode* node = Graph_GetNode(graph, v);
      result[v] = coefficient(node, walked_pairs(node, mark));
    });
    return kStatusOk;
  }
  const int32_t listed = clustering_pairs_by_triangles(graph, pool, mark, result);
  if (listed != kStatusOk) {
    std::fill(result, result + n, 0.0);
    return listed;
  }
  // Pairs of every node are in; the listed nodes keep their coefficient, the rest read 0.
  for_listed(n, count, sources, [&](int32_t v) { mark[v] = 1; });
  for (int32_t v = 0; v < n; ++v) result[v] = mark[v] == 1 ? coefficient(Graph_GetNode(graph, v), result[v]) : 0.0;
  std::fill(mark, mark + n, 0);
  return kStatusOk;
}
