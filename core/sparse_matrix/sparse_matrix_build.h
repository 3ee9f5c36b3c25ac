// The adjacency matrix of a graph, as the eigenvector and hub/authority
// centralities read it.
#pragma once

#include <cstdint>

struct Graph;
struct SparseMatrix;

// Row-majored n × n: row i lists node i's adjacency in order, column the
// other end's index, value 1.0 or — when asked and the graph declares link
// attribute 60 — the link's weight, a missing weight becoming `replacement`.
// On type 1 row i holds the out-links of i; on types 0 and 2 every link at i,
// so the structure is symmetric; a self-link gives one entry. Null with
// 0x803fc003 for a missing graph or settings or more than 2^31 - 1 entries,
// or with 0x803fc002 when memory runs out; nothing is left behind.
SparseMatrix* Graph_ToSparseMatrix(const Graph* graph, int32_t useWeights, double replacement, int32_t* status);
