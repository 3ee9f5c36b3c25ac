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
