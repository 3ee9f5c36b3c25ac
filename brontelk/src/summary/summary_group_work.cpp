/*
 * Brings one group's figures from its subgraph back into the results of the whole run, the counts
 * into the group's entry and the per-node values to the nodes' places in the table, and passes
 * progress reports on.
 */
#include "brontelk/src/summary/summary_group_work.h"

#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/threads/worker_progress.h"
#include "host/status.h"

void GraphSummary_Progress(void* context, int64_t signalled) { WorkerProgress_Report(context, signalled); }

namespace {
void copy_value(double* run, const double* group, int32_t to, int32_t from) {
  // An array missing on either side is skipped, not an error.
  if (run != nullptr && group != nullptr) run[to] = group[from];
}
}  // namespace

int32_t SummaryGroup_WriteBack(GraphSummaryResults* run, const GraphSummaryResults* group_results, const Graph* subgraph,
                               int32_t group, int32_t table_node_count, bool per_node) {
  if (group < 0 || group >= run->group_count || run->group_entries == nullptr) return kStatusBadArgument;
  GraphSummaryCounts& entry = run->group_entries[group];
  entry = group_results->counts;
  // Must follow the copy above, which overwrites the whole entry including its group.
  entry.group = group;
  if (!per_node) return kStatusOk;
  const GraphSummaryNodeArrays& from = group_results->node_arrays;
  GraphSummaryNodeArrays& to = run->node_arrays;
  const int32_t n = Graph_NodeCount(subgraph);
  for (int32_t j = 0; j < n; ++j) {
    // The subgraph numbers its nodes from 0, while the attribute holds the table's index: if node
    // 1 carries index 7, its values go from place 1 to place 7. A missing attribute reads as -1
    // and is refused below.
    const int32_t index = GraphNode_GetInt(Graph_GetNode(subgraph, j), subgraph, kNodeAttrIndex, -1);
    // The nodes before a refused one have already been written.
    if (index < 0 || index >= table_node_count) return kStatusBadArgument;
    copy_value(to.link_weight_sums, from.link_weight_sums, index, j);
    copy_value(to.eccentricity_weighted, from.eccentricity_weighted, index, j);
    copy_value(to.eccentricity_unweighted, from.eccentricity_unweighted, index, j);
    copy_value(to.in_eccentricity_weighted, from.in_eccentricity_weighted, index, j);
    copy_value(to.in_eccentricity_unweighted, from.in_eccentricity_unweighted, index, j);
  }
  return kStatusOk;
}
