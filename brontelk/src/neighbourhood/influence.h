// First- and second-order influence of listed nodes: the share of the graph's
// total node weight that a node's links carry, and the sum of that share over
// its neighbours.
#pragma once

#include <cstdint>

struct Graph;

// Arrays of n doubles or null: first-order weighted (link weight 60, missing
// counting 1.0) and unweighted, second-order weighted and unweighted; each
// given array is cleared first. W is the sum of node weights 52 over all
// nodes (missing counting 1.0) when the graph declares them, else n. A
// first-order value is its sum over W. A sum counts as 0 when it is within
// 1e-14 of the sum of its terms' magnitudes, so that the unit of either
// weight decides nothing: over a W of 0 a value is the largest finite double
// when its own sum is not 0, else the missing value. A second-order value
// adds the first-order values of the other ends of a node's links as they
// stand after the first order (so a neighbour outside the list adds 0); in
// the weighted sum a missing or largest neighbour value, in list order, sets
// the sum to that value. Listed indexes outside 0 to n - 1 are skipped. 0,
// or 0x803fc003 without the graph, or with a second-order array whose
// first-order array is null.
int32_t GraphCentr_Influence(const Graph* graph, double* first_weighted, double* first_unweighted,
                             double* second_weighted, double* second_unweighted, int32_t count,
                             const int32_t* sources);
