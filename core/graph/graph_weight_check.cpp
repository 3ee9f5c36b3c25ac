/*
 * Screens a graph's link and node values before an analysis relies on them. The link checks share
 * one walk of the links list and differ only in the attribute that opens the walk and the reader
 * passed in, while the node check runs over the node array. A graph without the attribute in
 * question gets its answer with no value read.
 */
#include "core/graph/graph_weight_check.h"

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/containers/list.h"
#include "core/util/missing_value.h"

namespace {

template <typename Read>
int32_t check_links(const Graph* graph, double limit, Read read) {
  for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry)) {
    const int32_t result = WeightCheck_Value(read(static_cast<const GraphLink*>(List_Data(entry)), graph), limit);
    if (result != kWeightCheckPassed) return result;
  }
  return kWeightCheckPassed;
}

}  // namespace

int32_t Graph_CheckWeights(const Graph* graph, double limit) {
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight) == 0) return kWeightCheckPassed;
  return check_links(graph, limit, GraphLink_Weight);
}

int32_t Graph_CheckWeights2(const Graph* graph, double limit) {
  // The gate asks for attribute 61 alone, so a graph carrying only attribute 60 passes here
  // without a walk.
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight2) == 0) return kWeightCheckPassed;
  return check_links(graph, limit, GraphLink_Weight2);
}

int32_t Graph_CheckNodeWeights(const Graph* graph, double limit) {
  if (Graph_HasNodeAttr(graph, kNodeAttrWeight) == 0 || graph->nodes == nullptr) return kWeightCheckPassed;
  for (int32_t i = 0; i < graph->node_count; ++i) {
    const int32_t result = WeightCheck_Value(GraphNode_Weight(graph->nodes[i], graph), limit);
    if (result != kWeightCheckPassed) return result;
  }
  return kWeightCheckPassed;
}

int32_t Graph_HasNegativeWeight(const Graph* graph) {
  if (Graph_HasLinkAttr(graph, kLinkAttrWeight) == 0) return 0;
  for (ListNode* entry = List_Next(graph->links); entry != nullptr; entry = List_Next(entry)) {
    const double weight = GraphLink_Weight(static_cast<const GraphLink*>(List_Data(entry)), graph);
    // A missing value is passed over and the walk goes on, unlike in the checks above, where it
    // ends the walk.
    if (!IsMissingValue(weight) && weight < 0.0) return 1;
  }
  return 0;
}
