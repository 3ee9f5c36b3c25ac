// One group of a link table as a graph of its own. Subgraph node k is the
// k-th node of the group in table order (or list order) and carries its table
// index as node attribute 100, so drivers can write results back.
#pragma once

#include <cstdint>

struct Graph;
struct GraphBuildOptions;
struct GraphExtSettings;
struct GraphLinkTable;
struct IntVector;

// Builds the subgraph of the nodes labelled group, with the links whose two
// ends are both in it (self-links skipped when build option 5 is set). The
// graph follows the options, with node attribute 100 declared, and lives in
// the given settings' pool. new_index (one entry per table node) receives the
// subgraph index of each group node; other entries are left alone. Node
// columns 52 and 53 and link columns 60 to 63 of the table are copied where
// the graph declares them; a repeated link keeps the last values. Null with
// the status on failure (0x803fc003 for a bad argument or an index outside
// its range), leaving no graph behind.
Graph* GraphGroups_SubgraphByLabel(GraphExtSettings* settings, const GraphLinkTable* table, const int32_t* labels,
                                   int32_t group, int32_t* new_index, const GraphBuildOptions* options,
                                   int32_t* status);

// The same build from a partition's lists: with a node list the group's nodes
// are its entries in order and the labels are not scanned; with a link list
// the candidate links are its entries and no label test is made.
Graph* GraphGroups_Subgraph(GraphExtSettings* settings, const GraphLinkTable* table, const int32_t* labels,
                            int32_t group, int32_t* new_index, const IntVector* node_list, const IntVector* link_list,
                            const GraphBuildOptions* options, int32_t* status);
