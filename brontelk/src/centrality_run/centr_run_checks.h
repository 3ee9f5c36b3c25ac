// What a centrality run refuses before it computes anything: options that
// would hang or divide by zero, option combinations the graph cannot take,
// weights out of range, and negative weights under weighted page rank.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrOptions;
struct GraphLinkTable;

// The checks in their order; the first that fails sends its message at
// level 4 through the options' settings and gives the run's status (-2, -4,
// -8 or -9). 0 when the run may go on.
int32_t centr_run_checks(const Graph* graph, const GraphCentrOptions* options);
// The same checks for a run by group: the graph type of its build options
// and the weight columns of the link table (an absent column passes).
int32_t centr_table_checks(const GraphLinkTable* table, int32_t graph_type, const GraphCentrOptions* options);
