// Node degrees as the analyses count them: one adjacency entry is one link
// end, so a self-link counts once on an undirected graph and once in each
// direction on a directed one.
#pragma once

#include <cstdint>

struct Graph;

// In-degrees. Without a list: out[0] to out[n - 1]. With a list of count
// nodes: the listed nodes' entries, except on a type-1 graph, where one pass
// over the links counts them all and out[0] to out[n - 1] are always written,
// so out must hold n entries there. Listed indexes outside 0 to n - 1 are
// skipped. On types 0 and 2 and on a graph of an unknown type the in-degree
// of a node is taken as its adjacency length, except that type 2 counts only
// the entries ending at it.
void Graph_InDegrees(const Graph* graph, int32_t* out, int32_t count, const int32_t* list);

// Out-degrees of the count listed nodes: type 2 counts the entries leaving the
// node, every other type the adjacency length. Listed indexes outside 0 to
// n - 1 are skipped; nothing is written without a list.
void Graph_OutDegrees(const Graph* graph, int32_t* out, int32_t count, const int32_t* list);
