/*
 * Copies the per-node results of one group from the group's own state into the state of the whole
 * table. The two number their nodes differently: the group's arrays go by position in the
 * subgraph, the full arrays by the index attribute that the subgraph's nodes carry. Values are
 * overwritten, not added. No lock is taken, so merges that run at the same time into one full
 * state need groups without a common node.
 */
#include <cstddef>

#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_groups/centr_group_work.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "host/status.h"

namespace {

constexpr int32_t kNoIndex = -1;

// A null array on either side skips the copy, so results that only one of the states holds are
// passed over.
template <typename T>
void copy_value(T* to, const T* from, int32_t to_index, int32_t from_index) {
  if (to != nullptr && from != nullptr) to[to_index] = from[from_index];
}

// Taking the arrays by reference keeps N in their type, so two sets of different size do not
// compile.
template <typename T, std::size_t N>
void copy_pair(T* const (&to)[N], T* const (&from)[N], int32_t to_index, int32_t from_index) {
  for (std::size_t w = 0; w < N; ++w) copy_value(to[w], static_cast<const T*>(from[w]), to_index, from_index);
}

}  // namespace

int32_t GraphCentr_MergeResults(const Graph* subgraph, GraphCentrState* full_state, int32_t full_node_count,
                                const GraphCentrState* group_state) {
  if (subgraph == nullptr || full_state == nullptr || group_state == nullptr) return kStatusBadArgument;
  GraphCentrState& to = *full_state;
  const GraphCentrState& from = *group_state;
  const int32_t n = Graph_NodeCount(subgraph);
  for (int32_t i = 0; i < n; ++i) {
    // Example: when node 3 of the subgraph carries index 120, entry 3 of the group's arrays goes
    // to entry 120 of the full ones. A node without the attribute reads as -1 and is skipped.
    const int32_t index = GraphNode_GetInt(Graph_GetNode(subgraph, i), subgraph, kNodeAttrIndex, kNoIndex);
    if (index == kNoIndex) continue;
    // Tested before the first write for this node; nodes copied earlier in the loop keep their new
    // values.
    if (index < 0 || index >= full_node_count) return kStatusBadArgument;
    copy_value(to.out_degree, from.out_degree, index, i);
    copy_value(to.in_degree, from.in_degree, index, i);
    copy_pair(to.influence_first, from.influence_first, index, i);
    copy_pair(to.influence_second, from.influence_second, index, i);
    copy_value(to.clustering, from.clustering, index, i);
    copy_pair(to.closeness, from.closeness, index, i);
    copy_pair(to.closeness_in_sum, from.closeness_in_sum, index, i);
    copy_pair(to.closeness_out_sum, from.closeness_out_sum, index, i);
    copy_pair(to.node_betweenness, from.node_betweenness, index, i);
    copy_pair(to.eigenvector, from.eigenvector, index, i);
    copy_pair(to.hub, from.hub, index, i);
    copy_pair(to.authority, from.authority, index, i);
    copy_pair(to.page_rank, from.page_rank, index, i);
  }
  return kStatusOk;
}
