// The summary of one graph: a fixed sequence of blocks ("basic", "node",
// "connected components", "biconnected components", "shortest path",
// "approximate diameter"), each announced, timed, measured and closed by
// GraphSummary_EndBlock. Also the diameter estimate of community detection.
#pragma once

#include <cstdint>

struct Graph;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// Gives 0, 0x803fc003 for missing arguments (nothing sent), or the code of
// a failed step; the analysis' outcome is the results' status: 0, 7
// interrupted, -2 negative weight or failed search, -3 not applicable to a
// directed graph, -8 weight too large, -9 weight missing. Messages go
// through the graph's settings, interrupt polls through the options'.
int32_t GraphSummary_CompGraph(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options);
