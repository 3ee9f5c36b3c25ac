// Breadth-first traversal from one source, steered by a table of optional
// callbacks; the search under reach and the unweighted shortest paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/paths/traversal_callbacks.h"

struct Graph;
struct GraphExtSettings;
struct Queue;

// Optional callbacks (null = absent), in slot order.
struct GraphBFSVisitor {
  GraphNodeVisitFn initialize;      // every node in index order, before the traversal starts
  GraphNodeVisitFn discover;        // a node turns grey: the source, then each node reached by a tree edge
  GraphNodeVisitFn examine;         // a node is taken from the queue, before its links are scanned
  GraphNodeVisitFn finish;          // its links are scanned and it is coloured black
  GraphLinkVisitFn tree_edge;       // the link reaches a white node (before that node turns grey)
  GraphLinkVisitFn non_tree_edge;   // the link's far end is grey or black
};
static_assert(offsetof(GraphBFSVisitor, initialize) == 0);
static_assert(offsetof(GraphBFSVisitor, discover) == 8);
static_assert(offsetof(GraphBFSVisitor, examine) == 16);
static_assert(offsetof(GraphBFSVisitor, finish) == 24);
static_assert(offsetof(GraphBFSVisitor, tree_edge) == 32);
static_assert(offsetof(GraphBFSVisitor, non_tree_edge) == 40);
static_assert(sizeof(GraphBFSVisitor) == 48);

// Visits every node reachable from source over every adjacency entry, whatever
// the graph type (on type 2 in-links too). The queue and colour array are the
// caller's when given (reset here) or private ones from the settings' pool;
// pred[v], when given, receives the node v was discovered from, other entries
// staying as they were. Status: 0, a callback's result as the visitor rule
// says, 0x82fff0cc without GraphBFS_Init (with its message), 0x803fc003 for a
// missing graph or settings or a source outside 0 to n - 1, 0x803fc002 or the
// queue's status when memory runs out.
int32_t GraphBFS_Traverse(const Graph* graph, const GraphBFSVisitor* visitor, GraphExtSettings* settings,
                          int32_t source, Queue* queue, int32_t* colour, int32_t* pred, void* user);
