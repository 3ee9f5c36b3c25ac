// Shortest paths in hops from one source, by breadth-first traversal: hop
// counts and, optionally, the length of each node's tree path in second
// link weights.
#pragma once

#include <cstdint>

struct Graph;
struct GraphBFSVisitor;
struct GraphExtSettings;
struct Queue;

// Follows every adjacency entry, whatever the graph type (on type 2 against
// link direction too). pred[v] is the node v was discovered from (v itself
// for the source and unreached nodes); hops[v] its depth in the breadth-first
// tree, 1.7976931348623155e304 when unreached; len2[v], when given, the sum of
// the second weights (61 falling back to 60, missing counting 1.0) along that
// tree path. Visitor, colour array, queue and user data go to
// GraphBFS_Traverse unchanged. Status: 0; 0x82fff0cc without GraphBFS_Init
// (with its message); 0x803fc003 for a missing graph, settings, pred or hops
// or a source outside 0 to n - 1, and when a callback has made the pred
// chains cyclic or out of range; otherwise the traversal's status.
int32_t GraphShortPath_DijkstraUnWeighted(const Graph* graph, const GraphBFSVisitor* visitor,
                                          GraphExtSettings* settings, int32_t source, int32_t* pred, double* hops,
                                          double* len2, int32_t* colour, Queue* queue, void* user);
