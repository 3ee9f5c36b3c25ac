// Node and link betweenness by Brandes's method, with closeness from the same
// searches or closeness alone, over a list of sources, on the calling thread.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrBrandesWork;
struct GraphCentrOptions;

// One weighting per call (weighted: 1). With node betweenness it runs Brandes
// searches (closeness too when its array is given); without, closeness alone.
// A null source list means every node in order (the count is then n).
// Arrays are the caller's, cleared first; the run adds raw sums and ends
// with the normalisations of options 211 and 212. Messages, memory and the
// stopwatch come from the graph's settings, the interrupt check from the
// options'. Returns 0 or a failure code (the run's arrays then hold partial
// raw sums); *status is 0, or 7 when the interrupt check stopped the run.
int32_t GraphCentr_BetweenClose(const Graph* graph, const GraphCentrOptions* options, GraphCentrBrandesWork* work,
                                double* node_betweenness, double* link_betweenness, double* closeness,
                                double* in_sum, double* out_sum, double* largest_distance,
                                int32_t* unreached_as_target, int32_t* unreached_as_source, int32_t weighted,
                                int32_t source_count, const int32_t* sources, int32_t* status);
