// The summary run on one graph (entry slot 33).
#pragma once

#include <cstdint>

struct Graph;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// Creates the results into *results (stored even when their creation fails
// part way) and runs the summary core. 0x803fc003 for missing arguments,
// leaving the slot alone; a creation failure's code; else the core's code.
int32_t GraphSummary_Comp(Graph* graph, const GraphSummaryOptions* options, GraphSummaryResults** results);
