// Shortest-path statistics of a graph over all sources: diameters, finite
// pair count, average path lengths and, when the results have the arrays,
// eccentricities and in-eccentricities, weighted and unweighted as option 162
// asks. The "shortest path" block of the summary.
#pragma once

#include <cstdint>

struct Graph;
struct GraphShortPathState;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// The state is one the caller made for this graph and frees. Graphs of more
// nodes than option 110 run on min(option 108, the results' thread set)
// worker threads when that is 2 or more, the rest on the calling thread.
// Gives 0, 0x803fc002, 0x803fc003 for missing arguments, or the code of a
// failed stopwatch creation or start; any other failure (a failed search,
// worker creation or start) sets the results' status to -2 and gives 0; an
// interrupt sets it to 7 and gives 0 (a threaded run keeps the figures merged
// from what the workers finished). In the threaded case *memory is set to
// the sum of the workers' memory figures; otherwise it is left alone.
int32_t GraphSummary_ShortPathStats(const Graph* graph, GraphShortPathState* state, GraphSummaryResults* results,
                                    const GraphSummaryOptions* options, uint64_t* memory);
