// Depth-first traversals of every node, steered by a table of optional
// callbacks: a directed one (strongly connected and biconnected components)
// and an undirected one that marks links, so that the link back to a node's
// tree parent is not taken for a back edge (connected components). Both are
// iterative, so a graph's depth is bounded only by memory.
//
// Both keep their colours in the graph itself (node attribute 101) and the
// undirected one its link marks too (link attribute 121): two depth-first
// traversals must never run on one graph at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/paths/traversal_callbacks.h"

struct Graph;

// Optional callbacks (null = absent), in slot order.
struct GraphDFSVisitor {
  GraphNodeVisitFn initialize;    // every node in index order, before the traversal starts
  GraphNodeVisitFn start;         // each node that begins a new depth-first tree
  GraphNodeVisitFn discover;      // a node turns grey (a tree root right after start)
  GraphNodeVisitFn finish;        // all of its links are scanned and it turns black
  GraphLinkVisitFn examine_edge;  // every adjacency entry scanned, before it is classified
  GraphLinkVisitFn tree_edge;     // the link reaches a white node
  GraphLinkVisitFn back_edge;     // the link reaches a grey node (undirected: at its first scan only)
};
static_assert(offsetof(GraphDFSVisitor, initialize) == 0);
static_assert(offsetof(GraphDFSVisitor, start) == 8);
static_assert(offsetof(GraphDFSVisitor, discover) == 16);
static_assert(offsetof(GraphDFSVisitor, finish) == 24);
static_assert(offsetof(GraphDFSVisitor, examine_edge) == 32);
static_assert(offsetof(GraphDFSVisitor, tree_edge) == 40);
static_assert(offsetof(GraphDFSVisitor, back_edge) == 48);
static_assert(sizeof(GraphDFSVisitor) == 56);

// Trees start at the lowest-numbered white node; adjacency is scanned in its
// stored order, every entry whatever the graph type. Status: 0, a callback's
// result as the visitor rule says, 0x803fc003 for a missing visitor, graph or
// settings and when attribute 101 (undirected: or 121) cannot be written,
// 0x82fff0cc without the Init flag (GraphDFS_Init, GraphUDFS_Init) with its
// message, 0x803fc002 or the stack's status when memory runs out. Messages and
// work memory go through the graph's settings.
int32_t GraphDFS_Traverse(Graph* graph, const GraphDFSVisitor* visitor, void* user);
int32_t GraphUDFS_Traverse(Graph* graph, const GraphDFSVisitor* visitor, void* user);

// For searches that run the directed traversal's order over a compact
// adjacency instead: what GraphDFS_Traverse requires of the graph before it
// starts (GraphDFS_Init, with its message, then a colour slot in every node's
// row), 0, 0x82fff0cc or 0x803fc003; and the colours a complete traversal
// leaves, every node black.
int32_t GraphDFS_CheckGraph(const Graph* graph);
void GraphDFS_PaintFinished(Graph* graph);
