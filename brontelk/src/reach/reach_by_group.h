// Reach of one source list inside the node groups of a flat graph, group by
// group on the calling thread; reach never crosses a group border.
#pragma once

#include <cstdint>

struct GraphBuildOptions;
struct GraphLinkTable;
struct GraphReachOptions;
struct GraphReachWork;

// Groups holding a source are computed from the smallest up; entries and
// reached flags come back in the table's node indexes.
int32_t GraphReach_CompByGroup(const GraphLinkTable* table, const GraphBuildOptions* build,
                               const GraphReachOptions* options, const int32_t* labels, int32_t count,
                               const int32_t* sources, int32_t tag, GraphReachWork* work);
