// Reach of many tagged source lists inside the node groups of a flat graph,
// the groups dealt round robin to worker threads.
#pragma once

#include <cstdint>

#include "core/threads/worker_progress.h"

struct GraphBuildOptions;
struct GraphLinkTable;
struct GraphReachOptions;
struct GraphReachWork;

// Tag t (1 to T) names the list of the pairs (nodes[i], tags[i]) with tag t,
// in pair order; option 184 makes every node a list of its own instead.
// With a second work record every list is computed with hop limit 1 into the
// first and hop limit 2 into the second. Entries are merged thread by thread
// once every worker has ended.
int32_t GraphReach_CompByGroupThreaded(const GraphLinkTable* table, const GraphBuildOptions* build,
                                       const GraphReachOptions* options, const int32_t* labels, int32_t pair_count,
                                       const int32_t* nodes, const int32_t* tags, GraphReachWork* work,
                                       GraphReachWork* work2);

// The progress reporter handed to the wait: a row named "reach" with the
// groups done, the percentage of G and the first work record's times.
void GraphReach_Progress(void* context, int64_t signalled);
