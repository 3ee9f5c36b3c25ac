// The summary run by group (entry slot 34): every node group of a link
// table summarised on a subgraph of its own; groups up to option 110 nodes
// on worker threads, larger ones one at a time on the calling thread.
#pragma once

#include <cstdint>

struct GraphBuildOptions;
struct GraphLinkTable;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// Creates the results into *results (stored even when their creation fails
// part way) with one entry per label 0 to the largest one, and fills the
// entries (and, with option 160, the per-node arrays) group by group.
// Gives 0x803fc003 for missing arguments (slot untouched) and, with status
// -2, for a label or link end outside the table; a creation, partition,
// worker or core failure's code (0x803fc002 when any worker ran out of
// memory); else 0 with the outcome in the status: 0, 7 interrupted, or the
// first non-zero status a group ended with; the table checks give -3, -8,
// -9, -2 before any group runs. No worker thread outlives the call.
int32_t GraphSummary_CompByGroup(const GraphLinkTable* table, const GraphBuildOptions* build_options,
                                 const int32_t* labels, const GraphSummaryOptions* options,
                                 GraphSummaryResults** results);
