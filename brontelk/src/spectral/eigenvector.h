// Eigenvector centrality, weighted and unweighted.
#pragma once

#include <cstdint>

struct Graph;

// The dominant eigenvector of the graph's adjacency matrix (row i the links
// listed at node i, valued by link attribute 60, a missing weight counting
// 1.0, or 1.0 each) into the weighted and the unweighted array (2n doubles
// each, or null). Method -1 is the eigen-solver, or the power iteration on
// a graph of type 1; 1 the eigen-solver, scaled so that the largest score
// is exactly 1 (0x82fff1ce, reported, on a graph of type 1); any other the
// power iteration, unscaled, into the first n entries. A failed weighted
// computation leaves the unweighted array unwritten. Codes: 0 (also for a
// graph without nodes), 0x82fff283 (reported), 0x82fff1cc, 0x82fff1ce, 7,
// 0x803fc002, 0x803fc003.
int32_t GraphCentr_Eigenvector(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method,
                               double perturbation, double* weighted, double* unweighted);
