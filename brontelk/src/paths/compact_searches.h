// Single-source searches over a compact adjacency, for the drivers that run
// one from every node of a graph or from many: the same distances,
// predecessors and colours as the searches over the graph, without reading
// its records. The drivers check Init flags and weights once per run.
#pragma once

#include <cstdint>

class CompactAdjacency;
struct IndexedHeap;

// Hop counts from source over an adjacency of every entry: what
// GraphShortPath_DijkstraUnWeighted gives without visitor and second lengths.
// pred[v] is the node v was discovered from (v itself for the source and
// unreached nodes), hops[v] its breadth-first depth or the infinite
// distance, colour[v] 2 for reached nodes and 0 for the others. queue is
// scratch of n entries.
void CompactPaths_Hops(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                       int32_t* colour, int32_t* queue);

// Dijkstra from source over an `out` adjacency with lengths: what
// GraphShortPath_DijkstraMem gives without visitor and second distances,
// heap operation for heap operation. The heap holds at least n nodes and is
// cleared first.
void CompactPaths_Dijkstra(const CompactAdjacency& adjacency, int32_t source, int32_t* colour, int32_t* pred,
                           double* dist, IndexedHeap* heap);

// The same two searches for drivers that run one from many sources on one set
// of arrays and must not pay for every node at each: they start from clean
// arrays (every node its own predecessor, at the infinite distance, white),
// list the nodes they reach in reached (n entries, the source first) and give
// their count; the arrays then hold what the searches above give, and
// CompactPaths_Forget makes them clean again at the cost of what was reached.
void CompactPaths_Clean(int32_t n, int32_t* pred, double* dist, int32_t* colour);
void CompactPaths_Forget(const int32_t* reached, int32_t count, int32_t* pred, double* dist, int32_t* colour);
// reached is also the breadth-first queue.
int32_t CompactPaths_HopsReached(const CompactAdjacency& adjacency, int32_t source, int32_t* pred, double* hops,
                                 int32_t* colour, int32_t* reached);
int32_t CompactPaths_DijkstraReached(const CompactAdjacency& adjacency, int32_t source, int32_t* colour,
                                     int32_t* pred, double* dist, IndexedHeap* heap, int32_t* reached);
