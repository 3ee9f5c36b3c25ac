// Work record for many single-source searches on one graph: the arrays and
// the queue that every search from any source reuses, so that a run over all
// sources allocates only once. One per graph and thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct Graph;
struct GraphExtSettings;
struct Queue;

struct GraphShortPathState {
  GraphExtSettings* settings;  // its pool holds the state
  int32_t* pred;               // n entries
  int32_t* colour;             // n entries
  Queue* queue;                // breadth-first queue, initial capacity max(10, n / 2)
  double* dist;                // n entries: distances or hop counts
  int32_t node_count;
  int32_t reserved;
};
static_assert(offsetof(GraphShortPathState, settings) == 0);
static_assert(offsetof(GraphShortPathState, pred) == 8);
static_assert(offsetof(GraphShortPathState, colour) == 16);
static_assert(offsetof(GraphShortPathState, queue) == 24);
static_assert(offsetof(GraphShortPathState, dist) == 32);
static_assert(offsetof(GraphShortPathState, node_count) == 40);
static_assert(sizeof(GraphShortPathState) == 48);

// A state for the graph from the settings' pool (null settings: the graph's).
// The arrays are not initialised: every search initialises what it uses.
// Status 0; 0x803fc003 and null without a graph or settings; 0x803fc002 (or
// the queue's status) and the partly built state when an array or the queue
// cannot be made, null when the record itself cannot.
GraphShortPathState* GraphShortPath_CreateState(const Graph* graph, GraphExtSettings* settings, int32_t* status);
// Frees whatever is set, then the record; 0, also for null.
int32_t GraphShortPath_FreeState(GraphShortPathState* state);
