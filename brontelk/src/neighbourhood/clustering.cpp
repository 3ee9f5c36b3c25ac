#include "brontelk/src/neighbourhood/clustering.h"

#include <algorithm>

#include "core/graph/graph_access.h"
#include "host/status.h"

namespace {

double node_coefficient(const GraphNode* v, int32_t* mark) {
  const int32_t length = GraphNode_LinkCount(v);
  bool self_link = false;
  for (int32_t i = 0; i < length; ++i) {
    const GraphNode* u = GraphLink_OtherEnd(GraphNode_GetLink(v, i), v);
    if (u == v)
      self_link = true;
    else
      mark[u->index] = 1;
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
  const double d = self_link ? length - 1.0 : static_cast<double>(length);
  return d > 1.0 ? static_cast<double>(pairs) / (d * (d - 1.0)) : 0.0;
}

}  // namespace

int32_t GraphCentr_Clustering(const Graph* graph, int32_t* mark, double* result, int32_t count,
                              const int32_t* sources) {
  if (graph == nullptr || mark == nullptr || result == nullptr) return kStatusBadArgument;
  const int32_t n = Graph_NodeCount(graph);
  std::fill(mark, mark + n, 0);
  std::fill(result, result + n, 0.0);
  const int32_t listed = sources == nullptr ? n : count;
  for (int32_t k = 0; k < listed; ++k) {
    const int32_t v = sources == nullptr ? k : sources[k];
    if (v < 0 || v >= n) continue;
    result[v] = node_coefficient(Graph_GetNode(graph, v), mark);
  }
  return kStatusOk;
}
