#include "brontelk/src/neighbourhood/clustering_triangles.h"

#include <algorithm>

#include "core/graph/graph_access.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Each node's distinct neighbours (self-links left out) with their link
// multiplicities, the neighbours of higher rank first.
struct DistinctAdjacency {
  const int64_t* offsets;  // n + 1
  int32_t* far;
  int32_t* multiplicity;
  int32_t* higher;  // per node: how many of its first entries rank above it
};

// Distinct neighbours and multiplicities from the graph's lists; mark[u]
// holds u's position + 1 in v's list while v is read.
void fill_distinct(const Graph* graph, int32_t* mark, int64_t* offsets, DistinctAdjacency* a) {
  const int32_t n = Graph_NodeCount(graph);
  int64_t next = 0;
  for (int32_t v = 0; v < n; ++v) {
    offsets[v] = next;
    const GraphNode* node = Graph_GetNode(graph, v);
    const int32_t length = GraphNode_LinkCount(node);
    for (int32_t i = 0; i < length; ++i) {
      const int32_t u = GraphLink_OtherEnd(GraphNode_GetLink(node, i), node)->index;
      if (u == v) continue;
      if (mark[u] == 0) {
        a->far[next] = u;
        a->multiplicity[next] = 0;
        mark[u] = static_cast<int32_t>(next - offsets[v]) + 1;
        ++next;
      }
      ++a->multiplicity[offsets[v] + mark[u] - 1];
    }
    for (int64_t e = offsets[v]; e < next; ++e) mark[a->far[e]] = 0;
  }
  offsets[n] = next;
}

// Puts the neighbours that rank above each node first: rank by distinct
// degree, then by index.
void split_by_rank(int32_t n, DistinctAdjacency* a) {
  auto degree = [&](int32_t v) { return a->offsets[v + 1] - a->offsets[v]; };
  for (int32_t v = 0; v < n; ++v) {
    auto above = [&](int32_t u) { return degree(u) > degree(v) || (degree(u) == degree(v) && u > v); };
    int64_t first_below = a->offsets[v];
    for (int64_t e = a->offsets[v]; e < a->offsets[v + 1]; ++e) {
      if (!above(a->far[e])) continue;
      std::swap(a->far[e], a->far[first_below]);
      std::swap(a->multiplicity[e], a->multiplicity[first_below]);
      ++first_below;
    }
    a->higher[v] = static_cast<int32_t>(first_below - a->offsets[v]);
  }
}

// Every triangle once, from its lowest-ranked corner v: mark[w] holds the
// multiplicity of v-w for v's higher neighbours w.
void list_triangles(int32_t n, const DistinctAdjacency& a, int32_t* mark, double* pairs) {
  for (int32_t v = 0; v < n; ++v) {
    const int64_t begin = a.offsets[v];
    const int64_t end = begin + a.higher[v];
    for (int64_t e = begin; e < end; ++e) mark[a.far[e]] = a.multiplicity[e];
    for (int64_t e = begin; e < end; ++e) {
      const int32_t u = a.far[e];
      const double vu = a.multiplicity[e];
      for (int64_t f = a.offsets[u]; f < a.offsets[u] + a.higher[u]; ++f) {
        const int32_t w = a.far[f];
        if (mark[w] == 0) continue;
        const double uw = a.multiplicity[f];
        const double vw = mark[w];
        pairs[v] += uw * (vu + vw);
        pairs[u] += vw * (vu + uw);
        pairs[w] += vu * (vw + uw);
      }
    }
    for (int64_t e = begin; e < end; ++e) mark[a.far[e]] = 0;
  }
}

}  // namespace

int32_t clustering_pairs_by_triangles(const Graph* graph, HostPool* pool, int32_t* mark, double* pairs) {
  const int32_t n = Graph_NodeCount(graph);
  int64_t entries = 0;
  for (int32_t v = 0; v < n; ++v) entries += GraphNode_LinkCount(Graph_GetNode(graph, v));
  HostBlockGuard offsets(pool, host_pool_alloc_array<int64_t>(pool, int64_t{n} + 1, false));
  HostBlockGuard far(pool, host_pool_alloc_array<int32_t>(pool, entries, false));
  HostBlockGuard multiplicity(pool, host_pool_alloc_array<int32_t>(pool, entries, false));
  HostBlockGuard higher(pool, host_pool_alloc_array<int32_t>(pool, n, false));
  if (!offsets || !far || !multiplicity || !higher) return kStatusOutOfMemory;
  auto* offset_array = static_cast<int64_t*>(offsets.get());
  DistinctAdjacency a{offset_array, static_cast<int32_t*>(far.get()), static_cast<int32_t*>(multiplicity.get()),
                      static_cast<int32_t*>(higher.get())};
  fill_distinct(graph, mark, offset_array, &a);
  split_by_rank(n, &a);
  std::fill(pairs, pairs + n, 0.0);
  list_triangles(n, a, mark, pairs);
  return kStatusOk;
}
