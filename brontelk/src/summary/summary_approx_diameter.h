// Approximate diameter: the largest eccentricity among about sqrt(n) sources
// chosen by farthest-point sampling from node 0.
#pragma once

#include <cstdint>

#include "brontelk/src/path_stats/path_stats_tally.h"

struct Graph;
struct GraphSummaryOptions;
struct GraphSummaryResults;
struct PathSearcher;

// One weighting into its counts field (missing when infinite), using the
// results' distance and visited arrays and the searcher's searches. Gives 0,
// 7 when the interrupt check asked to stop (unless skip_poll), 0x803fc003
// when the results lack the arrays, or the code of a failed search.
int32_t Summary_ApproxDiameter(const Graph* graph, PathSearcher* searcher, GraphSummaryResults* results,
                               const GraphSummaryOptions* options, PathWeighting weighting, bool skip_poll);
