#include "brontelk/src/neighbourhood/clustering_triangles.h"

#include <algorithm>

#include "core/graph/graph_access.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Each node's distinct neighbours (self-links left out) with their link
// multiplicities.
struct DistinctAdjacency {
  int64_t* offsets;  // n + 1
  int32_t* far;
  int32_t* multiplicity;
};

// Distinct neighbours and multiplicities from the graph's lists; mark[u]
// holds u's position + 1 in v's list while v is read.
void fill_distinct(const Graph* graph, int32_t* mark, const DistinctAdjacency& a) {
  const int32_t n = Graph_NodeCount(graph);
  int64_t* offsets = a.offsets;
  int64_t next = 0;
  for (int32_t v = 0; v < n; ++v) {
    offsets[v] = next;
    const GraphNode* node = Graph_GetNode(graph, v);
    const int32_t length = GraphNode_LinkCount(node);
    for (int32_t i = 0; i < length; ++i) {
      const int32_t u = GraphLink_OtherEnd(GraphNode_GetLink(node, i), node)->index;
      if (u == v) continue;
      if (mark[u] == 0) {
        a.far[next] = u;
        a.multiplicity[next] = 0;
        mark[u] = static_cast<int32_t>(next - offsets[v]) + 1;
        ++next;
      }
      ++a.multiplicity[offsets[v] + mark[u] - 1];
    }
    for (int64_t e = offsets[v]; e < next; ++e) mark[a.far[e]] = 0;
  }
  offsets[n] = next;
}

// Nodes ranked by distinct degree, then index, by a counting sort: order[r]
// is the node of rank r, rank[v] the rank of node v.
void rank_nodes(int32_t n, const int64_t* offsets, int32_t* order, int32_t* rank) {
  std::fill(rank, rank + n, 0);
  // rank[] first counts the nodes of each degree, then holds each degree's first rank.
  for (int32_t v = 0; v < n; ++v) ++rank[offsets[v + 1] - offsets[v]];
  int32_t first = 0;
  for (int32_t d = 0; d < n; ++d) {
    const int32_t count = rank[d];
    rank[d] = first;
    first += count;
  }
  for (int32_t v = 0; v < n; ++v) order[rank[offsets[v + 1] - offsets[v]]++] = v;
  for (int32_t r = 0; r < n; ++r) rank[order[r]] = r;
}

// The neighbours of higher rank of each node, by rank, in rank space: the
// lists the listing walks, with the hubs' marks packed at the end.
void keep_higher(int32_t n, const DistinctAdjacency& a, const int32_t* order, const int32_t* rank,
                 int64_t* up_offsets, int32_t* up_far, int32_t* up_multiplicity) {
  int64_t next = 0;
  for (int32_t r = 0; r < n; ++r) {
    up_offsets[r] = next;
    const int32_t v = order[r];
    for (int64_t e = a.offsets[v]; e < a.offsets[v + 1]; ++e) {
      const int32_t u = rank[a.far[e]];
      if (u <= r) continue;
      up_far[next] = u;
      up_multiplicity[next] = a.multiplicity[e];
      ++next;
    }
  }
  up_offsets[n] = next;
}

// Every triangle once, from its lowest-ranked corner v (ranks throughout):
// mark[w] holds the multiplicity of v-w for v's higher neighbours w.
void list_triangles(int32_t n, const int64_t* offsets, const int32_t* far, const int32_t* multiplicity,
                    int32_t* mark, double* pairs) {
  for (int32_t v = 0; v < n; ++v) {
    const int64_t begin = offsets[v];
    const int64_t end = offsets[v + 1];
    for (int64_t e = begin; e < end; ++e) mark[far[e]] = multiplicity[e];
    for (int64_t e = begin; e < end; ++e) {
      const int32_t u = far[e];
      const double vu = multiplicity[e];
      const int64_t u_end = offsets[u + 1];
      for (int64_t f = offsets[u]; f < u_end; ++f) {
        const int32_t w = far[f];
        if (mark[w] == 0) continue;
        const double uw = multiplicity[f];
        const double vw = mark[w];
        pairs[v] += uw * (vu + vw);
        pairs[u] += vw * (vu + uw);
        pairs[w] += vu * (vw + uw);
      }
    }
    for (int64_t e = begin; e < end; ++e) mark[far[e]] = 0;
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
  HostBlockGuard order(pool, host_pool_alloc_array<int32_t>(pool, n, false));
  HostBlockGuard rank(pool, host_pool_alloc_array<int32_t>(pool, n, false));
  if (!offsets || !far || !multiplicity || !order || !rank) return kStatusOutOfMemory;
  auto* offset_array = static_cast<int64_t*>(offsets.get());
  const DistinctAdjacency a{offset_array, static_cast<int32_t*>(far.get()),
                            static_cast<int32_t*>(multiplicity.get())};
  fill_distinct(graph, mark, a);
  auto* order_array = static_cast<int32_t*>(order.get());
  auto* rank_array = static_cast<int32_t*>(rank.get());
  rank_nodes(n, offset_array, order_array, rank_array);

  // Each distinct pair is listed at both ends and kept at one.
  const int64_t kept = offset_array[n] / 2;
  HostBlockGuard up_offsets(pool, host_pool_alloc_array<int64_t>(pool, int64_t{n} + 1, false));
  HostBlockGuard up_far(pool, host_pool_alloc_array<int32_t>(pool, kept, false));
  HostBlockGuard up_multiplicity(pool, host_pool_alloc_array<int32_t>(pool, kept, false));
  HostBlockGuard by_rank(pool, host_pool_alloc_array<double>(pool, n, true));
  if (!up_offsets || !up_far || !up_multiplicity || !by_rank) return kStatusOutOfMemory;
  auto* up_offset_array = static_cast<int64_t*>(up_offsets.get());
  auto* up_far_array = static_cast<int32_t*>(up_far.get());
  auto* up_multiplicity_array = static_cast<int32_t*>(up_multiplicity.get());
  keep_higher(n, a, order_array, rank_array, up_offset_array, up_far_array, up_multiplicity_array);
  auto* rank_pairs = static_cast<double*>(by_rank.get());
  list_triangles(n, up_offset_array, up_far_array, up_multiplicity_array, mark, rank_pairs);
  for (int32_t r = 0; r < n; ++r) pairs[order_array[r]] = rank_pairs[r];
  return kStatusOk;
}
