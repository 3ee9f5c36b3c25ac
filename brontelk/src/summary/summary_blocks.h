// The work of the summary's simple blocks: basic counts and density, node
// link-weight sums, connected and biconnected component counts.
#pragma once

#include <cstdint>

struct Graph;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// Node and link counts, density (1.0 when the denominator is not positive)
// and links per node (0/0 on an empty graph, as the layout promises).
void SummaryBlock_Basic(const Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options);

// Each link's weight (attribute 60, missing counting 1) added once to each
// end; on undirected graphs to the node whose adjacency lists it. 0, or
// 0x803fc003 when the results lack the array.
int32_t SummaryBlock_NodeSums(const Graph* graph, GraphSummaryResults* results);

// Connected (strongly connected on directed graphs) component count; the
// search's code when it fails.
int32_t SummaryBlock_Components(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options);

// Biconnected component and articulation point counts of an undirected graph.
int32_t SummaryBlock_Biconnected(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options);
