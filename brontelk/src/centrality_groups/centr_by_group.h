// The centrality run by group (entry slot 44): the selected measures inside
// each node group of a link table, each group a subgraph of its own run
// through the single-graph driver, the per-node results merged into one
// state over all the table's nodes. Groups up to option 110 nodes run on
// option-108 worker threads, larger ones one at a time on the calling
// thread; with a grid binding in the settings the grid's root hears the
// group counts, progress and outcome.
#pragma once

#include <cstdint>

struct GraphBuildOptions;
struct GraphCentrOptions;
struct GraphCentrState;
struct GraphLinkTable;

// 0x803fc003 at once for a null state, options (or their settings) or build
// options. Otherwise the outcome is the state's status: 0; a refusal of the
// checks (-2, -4, -8, -9, returning 0); -20 or -21 from a group; -2 with a
// non-zero return for a failure (0x803fc003 for a null table or labels or a
// label or link end outside the table, 0x803fc002 when memory runs out in
// the driver or a worker, a worker's creation or start code); -2 returning
// 0 for any other failure of a group; 7 when interrupted. Nodes with a
// negative label join no group and keep their zeros. selection (count, list
// or null) names sorted group positions; null means every group. No worker
// thread outlives the call.
int32_t GraphCentr_CalcCentralityByGroup(const GraphLinkTable* linkTable, const GraphBuildOptions* buildOptions,
                                         const int32_t* labels, int32_t selectionCount, const int32_t* selection,
                                         GraphCentrOptions* options, GraphCentrState* state);
