/*
 * Fills the counts and per-node sums of a graph summary, one function per block, each writing its
 * own fields of the shared results. The basic counts and the weight sums are computed here from
 * the graph itself. The two component blocks instead run a search with options of their own, copy
 * the counts out of its result and free both before returning.
 */
#include "brontelk/src/summary/summary_blocks.h"

#include "brontelk/src/components/biconcomp.h"
#include "brontelk/src/components/con_comp.h"
#include "brontelk/src/components/con_comp_options.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/util/missing_value.h"
#include "core/settings/options_free.h"
#include "core/settings/print_level.h"
#include "host/status.h"

void SummaryBlock_Basic(const Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options) {
  GraphSummaryCounts& counts = results->counts;
  const int32_t n = Graph_NodeCount(graph);
  const auto m = static_cast<double>(static_cast<uint64_t>(Graph_LinkCount(graph)));
  counts.nodes = n;
  counts.links = Graph_LinkCount(graph);
  const double nodes = n;
  const double denominator = options->exclude_self_pairs != 0 ? nodes * (nodes - 1.0) : nodes * nodes;
  // With 4 nodes and 6 links this is 6 / 12 = 0.5 without self pairs and 6 / 16 = 0.375 with them.
  // A graph that has no possible pair, such as a single node without self pairs, counts as fully
  // dense.
  counts.density = denominator <= 0.0 ? 1.0 : m / denominator;
  counts.links_per_node = m / nodes;
}

int32_t SummaryBlock_NodeSums(const Graph* graph, GraphSummaryResults* results) {
  double* sums = results->node_arrays.link_weight_sums;
  const int32_t n = Graph_NodeCount(graph);
  // An empty graph needs no array, as neither loop below then runs.
  if (sums == nullptr && n > 0) return kStatusBadArgument;
  const bool directed = Graph_GetType(graph) != 0;
  // Cleared in a pass of its own: the directed case below also adds to nodes further on, and
  // clearing them later would lose those amounts.
  for (int32_t i = 0; i < n; ++i) sums[i] = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const GraphNode* node = Graph_GetNode(graph, i);
    for (int32_t k = 0; k < GraphNode_LinkCount(node); ++k) {
      const GraphLink* link = GraphNode_GetLink(node, k);
      double w = GraphLink_Weight(link, graph);
      // A link without a weight counts as one link of weight 1, so the missing marker never enters
      // a sum.
      if (IsMissingValue(w)) w = 1.0;
      if (!directed) {
        sums[i] += w;
      } else if (link->from == node) {
        // A directed link is handled only from its source, which credits both ends: weight 2 from
        // node 0 to node 3 adds 2 to sums[0] and 2 to sums[3].
        sums[i] += w;
        sums[link->to->index] += w;
      }
    }
  }
  return kStatusOk;
}

int32_t SummaryBlock_Components(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options) {
  int32_t status = kStatusOk;
  GraphConCompOptions* search = GraphConComp_CreateOptions(Graph_GetSettings(graph), &status);
  // The creator's own code wins; a null without one is taken as lack of memory.
  if (search == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  search->quiet = 1;
  search->print_level = PrintLevel_Nested(options->print_level);
  GraphConCompResult* result = GraphConComp_Comp(graph, nullptr, search, &status);
  // Copied only on success, so a failed search leaves the earlier count in place.
  if (status == kStatusOk && result != nullptr) results->counts.components = result->component_count;
  if (status == kStatusInterrupted) {
    results->status = kStatusInterrupted;
    status = kStatusOk;
  }
  if (status == kStatusOk && result == nullptr) status = kStatusOutOfMemory;
  GraphConComp_FreeResult(result);
  Options_Free(search);
  return status;
}

int32_t SummaryBlock_Biconnected(Graph* graph, GraphSummaryResults* results, const GraphSummaryOptions* options) {
  int32_t status = kStatusOk;
  GraphBiConCompOptions* search = GraphBiConComp_CreateOptions(Graph_GetSettings(graph), &status);
  if (search == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  search->quiet = 1;
  search->print_level = PrintLevel_Nested(options->print_level);
  GraphBiConCompResult* result = GraphBiConComp_CalcComp(graph, search, &status);
  if (status == kStatusOk && result != nullptr) {
    // Both counts come from one search and must be read before the result is freed below.
    results->counts.biconnected_components = result->component_count;
    results->counts.articulation_points = result->articulation_count;
  }
  if (status == kStatusInterrupted) {
    results->status = kStatusInterrupted;
    status = kStatusOk;
  }
  if (status == kStatusOk && result == nullptr) status = kStatusOutOfMemory;
  GraphBiConComp_FreeResult(result);
  Options_Free(search);
  return status;
}
