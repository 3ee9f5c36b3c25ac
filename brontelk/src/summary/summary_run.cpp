/*
 * Runs a summary of one whole graph: checks the arguments, creates a record sized to the graph's
 * node count with no group entries, and has the core fill it.
 */
#include "brontelk/src/summary/summary_run.h"

#include "brontelk/src/summary/summary_core.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_access.h"
#include "host/status.h"

int32_t GraphSummary_Comp(Graph* graph, const GraphSummaryOptions* options, GraphSummaryResults** results) {
  if (graph == nullptr || options == nullptr || options->settings == nullptr || results == nullptr)
    return kStatusBadArgument;
  int32_t status = kStatusOk;
  *results = GraphSummary_CreateResults(options->settings, Graph_GetType(graph), Graph_NodeCount(graph), 0, options,
                                        &status);
  // The partly built record stays in the caller's slot and still has to be freed there.
  if (status != kStatusOk) return status;
  if (*results == nullptr) return kStatusOutOfMemory;
  return GraphSummary_CompGraph(graph, *results, options);
}
