// The head that Dijkstra's user record shares with the Brandes workspace of
// betweenness and closeness: a caller that keeps a heap there lets every
// single-source search reuse it instead of making its own. The workspace
// record begins with this struct, so the two layouts cannot drift apart. A
// workspace may be larger than the graph it serves: a search uses the first
// n entries of each array.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct IndexedHeap;

struct GraphPathWorkHead {
  GraphExtSettings* settings;
  int32_t node_count;
  int32_t link_count;  // a Brandes workspace's: its predecessor entries hold 2 per link; 0 elsewhere
  int32_t* colour;    // Dijkstra colours, n entries
  double* distance;   // n entries
  IndexedHeap* heap;  // n entries, or null: Dijkstra reuses it when set
};
static_assert(offsetof(GraphPathWorkHead, settings) == 0);
static_assert(offsetof(GraphPathWorkHead, node_count) == 8);
static_assert(offsetof(GraphPathWorkHead, link_count) == 12);
static_assert(offsetof(GraphPathWorkHead, colour) == 16);
static_assert(offsetof(GraphPathWorkHead, distance) == 24);
static_assert(offsetof(GraphPathWorkHead, heap) == 32);  // the record's fifth 8-byte word
static_assert(sizeof(GraphPathWorkHead) == 40);
