#include "brontelk/src/paths/compact_searches.h"

#include "brontelk/src/paths/path_distance.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/containers/indexed_heap.h"

namespace {

// Every node its own predecessor, unreached and white; the source at 0 and grey.
void start_search(int32_t n, int32_t source, int32_t* pred, double* dist, int32_t* colour) {
  for (int32_t i = 0; i < n; ++i) {
    pred[i] = i;
    dist[i] = kInfiniteDistance;
    colour[i] = kColourWhite;
  }
  dist[source] = 0.0;
  colour[source] = kColourGrey;
}

}  // namespace

void CompactPaths_Hops(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                       int32_t* colour, int32_t* queue) {
  const int32_t n = adjacency.node_count();
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  start_search(n, source, pred, hops, colour);
  int32_t head = 0;
  int32_t tail = 0;
  queue[tail++] = source;
  while (head < tail) {
    const int32_t u = queue[head++];
    const double depth = hops[u] + 1.0;
    const int64_t end = offsets[u + 1];
    for (int64_t e = offsets[u]; e < end; ++e) {
      const int32_t v = far[e];
      if (colour[v] != kColourWhite) continue;
      pred[v] = u;
      hops[v] = depth;
      colour[v] = kColourGrey;
      queue[tail++] = v;
    }
    colour[u] = kColourBlack;
  }
}

void CompactPaths_Dijkstra(const CompactAdjacency& adjacency, int32_t source, int32_t* colour, int32_t* pred,
                           double* dist, IndexedHeap* heap) {
  const int32_t n = adjacency.node_count();
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  const double* lengths = adjacency.lengths();
  IndexedHeapOps.clear(heap);
  start_search(n, source, pred, dist, colour);

  auto relax = [&](int32_t u, double d) {
    const int64_t end = offsets[u + 1];
    for (int64_t e = offsets[u]; e < end; ++e) {
      const int32_t v = far[e];
      const double candidate = lengths[e] + d;
      if (!PathImproves(dist[v], candidate)) continue;
      dist[v] = candidate;
      pred[v] = u;
      if (colour[v] == kColourWhite) {
        colour[v] = kColourGrey;
        IndexedHeap_InsertUnchecked(heap, v, candidate);
      } else if (colour[v] == kColourGrey && v != source) {
        // The source is grey without being in the heap.
        IndexedHeap_DecreaseKeyUnchecked(heap, v, candidate);
      }
    }
  };

  // The source is relaxed outside the heap: never examined, never finished.
  relax(source, 0.0);
  while (heap->count > 0) {
    const int32_t u = IndexedHeap_PopMinUnchecked(heap);
    const double d = dist[u];
    if (d >= kInfiniteDistance) break;
    relax(u, d);
    colour[u] = kColourBlack;
  }
}
