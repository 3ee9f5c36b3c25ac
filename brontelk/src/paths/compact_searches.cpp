/*
 * Finds distances and predecessors from one source over flat adjacency arrays, breadth-first with
 * a queue or by Dijkstra with an indexed heap. Both cores rely on clean arrays and never check
 * them: two entry points clean all nodes first, the Reached pair leaves that to the caller. Such a
 * caller cleans once, then after each search hands the returned list to the forget step before
 * starting the next.
 */
#include "brontelk/src/paths/compact_searches.h"

#include "brontelk/src/paths/path_distance.h"
#include "core/adjacency/compact_adjacency.h"
#include "core/containers/indexed_heap.h"

namespace {

void forget(int32_t node, int32_t* pred, double* dist, int32_t* colour) {
  pred[node] = node;
  dist[node] = kInfiniteDistance;
  colour[node] = kColourWhite;
}

// From clean arrays; the queue ends holding every node reached, in order.
int32_t hops_from_clean(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                        int32_t* colour, int32_t* queue) {
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  hops[source] = 0.0;
  colour[source] = kColourGrey;
  int32_t head = 0;
  int32_t tail = 0;
  queue[tail++] = source;
  while (head < tail) {
    const int32_t u = queue[head++];
    // Nodes leave the queue in order of depth, so the first discovery is already the shortest: the
    // source has 0, its neighbours 1, their new neighbours 2.
    const double depth = hops[u] + 1.0;
    const int64_t end = offsets[u + 1];
    for (int64_t e = offsets[u]; e < end; ++e) {
      const int32_t v = far[e];
      if (colour[v] != kColourWhite) continue;
      pred[v] = u;
      hops[v] = depth;
      // Coloured when queued, not when taken, so a parallel entry to v is skipped. Each node is
      // queued at most once and n entries suffice.
      colour[v] = kColourGrey;
      queue[tail++] = v;
    }
    colour[u] = kColourBlack;
  }
  return tail;
}

// From clean arrays; lists the nodes reached when reached is not null.
template <bool kListReached>
int32_t dijkstra_from_clean(const CompactAdjacency& adjacency, int32_t source, int32_t* colour, int32_t* pred,
                            double* dist, IndexedHeap* heap, int32_t* reached) {
  const int64_t* offsets = adjacency.offsets();
  const int32_t* far = adjacency.far();
  const double* lengths = adjacency.lengths();
  // A search that breaks off at an infinite distance can leave nodes in the heap.
  IndexedHeapOps.clear(heap);
  dist[source] = 0.0;
  colour[source] = kColourGrey;
  int32_t count = 0;
  if (kListReached) reached[count++] = source;

  auto relax = [&](int32_t u, double d) {
    const int64_t end = offsets[u + 1];
    for (int64_t e = offsets[u]; e < end; ++e) {
      const int32_t v = far[e];
      const double candidate = lengths[e] + d;
      if (!PathImproves(dist[v], candidate)) continue;
      dist[v] = candidate;
      pred[v] = u;
      // White means not yet in the heap, grey means waiting in it. A black node gets neither call,
      // which is right only while lengths are not negative; the drivers' weight check has to
      // ensure that.
      if (colour[v] == kColourWhite) {
        colour[v] = kColourGrey;
        if (kListReached) reached[count++] = v;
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
    // The heap gives the smallest distance first, so nothing left in it can be nearer than this
    // one.
    if (d >= kInfiniteDistance) break;
    relax(u, d);
    // During its own scan u is grey but no longer in the heap. A self-loop does no harm there, as
    // a length of 0 or more cannot improve u.
    colour[u] = kColourBlack;
  }
  return count;
}

}  // namespace

void CompactPaths_Clean(int32_t n, int32_t* pred, double* dist, int32_t* colour) {
  for (int32_t i = 0; i < n; ++i) forget(i, pred, dist, colour);
}

// Enough only because both searches list each node they write to, the source included. After
// reaching 20 nodes of a million, 20 entries are reset.
void CompactPaths_Forget(const int32_t* reached, int32_t count, int32_t* pred, double* dist, int32_t* colour) {
  for (int32_t i = 0; i < count; ++i) forget(reached[i], pred, dist, colour);
}

void CompactPaths_Hops(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                       int32_t* colour, int32_t* queue) {
  CompactPaths_Clean(adjacency.node_count(), pred, hops, colour);
  hops_from_clean(adjacency, source, pred, hops, colour, queue);
}

int32_t CompactPaths_HopsReached(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                                 int32_t* colour, int32_t* reached) {
  return hops_from_clean(adjacency, source, pred, hops, colour, reached);
}

void CompactPaths_Dijkstra(const CompactAdjacency& adjacency, int32_t source, int32_t* colour, int32_t* pred,
                           double* dist, IndexedHeap* heap) {
  CompactPaths_Clean(adjacency.node_count(), pred, dist, colour);
  // The null list is never written: without listing, the count stays 0 and is dropped here.
  dijkstra_from_clean<false>(adjacency, source, colour, pred, dist, heap, nullptr);
}

int32_t CompactPaths_DijkstraReached(const CompactAdjacency& adjacency, int32_t source, int32_t* colour,
                                     int32_t* pred, double* dist, IndexedHeap* heap, int32_t* reached) {
  return dijkstra_from_clean<true>(adjacency, source, colour, pred, dist, heap, reached);
}
