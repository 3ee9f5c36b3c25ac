// Page rank of a graph, weighted and unweighted.
#pragma once

#include <cstdint>

struct Graph;

// Page rank by power iteration (method -1 or 2) into the weighted array
// (link attribute 60, a missing weight counting 1.0; 1.0 each on a graph
// without it) and the unweighted one (every link 1.0), each n doubles or
// null; the unweighted run is made only when the weighted one, if asked,
// returned 0. Method 1 is refused with 0x82fff1b6 (reported); any other
// method computes nothing and returns 0. Otherwise the code of the last run
// (GraphCentr_PageRankIterate), or of a table that could not be made; a null
// graph gives 0x803fc003.
int32_t GraphCentr_PageRank(const Graph* graph, int32_t method, int32_t debugLevel, double damping, double tolerance,
                            double* weighted, double* unweighted);
