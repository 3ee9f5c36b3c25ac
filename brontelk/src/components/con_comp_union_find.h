// Connected components by union-find over a list of links: union by size
// with full path compression, components numbered in the order of their
// lowest-numbered node.
#pragma once

#include <cstdint>

struct Graph;
struct GraphLinkTable;
struct GraphConCompOptions;
struct GraphConCompResult;
struct GraphConCompWork;

// Over n nodes and the from and to columns of link_count links; the parent
// array of the work has n + 1 entries. 0x803fc003 for a negative count, a
// missing column or an index outside 0 to n - 1 (checked before any is used);
// 0x803fc002 when the label array cannot be had.
int32_t GraphConComp_UnionFind(int32_t n, int64_t link_count, const int32_t* from, const int32_t* to,
                               const GraphConCompOptions* options, GraphConCompResult* result,
                               GraphConCompWork* work);

// The method line, then union-find over the table's columns or over a copy of
// the graph's links.
int32_t GraphConComp_UnionFindSearch(const Graph* graph, const GraphLinkTable* table,
                                     const GraphConCompOptions* options, GraphConCompResult* result,
                                     GraphConCompWork* work);
