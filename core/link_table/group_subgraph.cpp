/*
 * Cuts one group out of a link table and builds it as a separate graph. GraphGroups_Subgraph
 * checks the inputs, creates a graph of the group's size, then lets SubgraphBuilder number the
 * nodes, copy the node columns and add the links. The order matters: numbering fills new_index,
 * which the link step needs for its ends, and stores the table index on the nodes, which the
 * column step reads back. After a failing step the later ones are skipped and the half-built graph
 * is destroyed.
 */
#include "core/link_table/group_subgraph.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_bulk_links.h"
#include "core/containers/int_vector.h"
#include "core/link_table/group_links.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

// The table's link columns onto a subgraph link; the setters refuse what the graph does not declare.
void copy_columns(GraphLink* link, const Graph* graph, int64_t index, void* context) {
  // The context must be the very pair type add_links builds, since the cast from void* checks
  // nothing.
  const auto* links = static_cast<const std::pair<const GraphLinkTable*, const GroupLinks*>*>(context);
  const GraphLinkTable* table = links->first;
  // index counts the gathered links, while rows gives the table row a link came from, so link 0
  // may take its values from row 7.
  const int64_t k = links->second->rows[index];
  if (table->link_weight != nullptr) GraphLink_SetWeight(link, graph, table->link_weight[k]);
  if (table->link_weight2 != nullptr) GraphLink_SetWeight2(link, graph, table->link_weight2[k]);
  if (table->link_value62 != nullptr) GraphLink_SetValue62(link, graph, table->link_value62[k]);
  if (table->link_value63 != nullptr) GraphLink_SetValue63(link, graph, table->link_value63[k]);
}

class SubgraphBuilder {
 public:
  SubgraphBuilder(const GraphLinkTable* table, const int32_t* labels, int32_t group, int32_t* new_index)
      : table_(table), labels_(labels), group_(group), new_index_(new_index) {}

  // Constant-time checks only: drivers build one subgraph per group, so the
  // indexes are checked where each is followed, in time of the group's size.
  bool inputs_are_sound(const IntVector* node_list, const IntVector* link_list) const {
    const int32_t n = table_->node_count;
    if (n < 0 || table_->link_count < 0 || (n > 0 && new_index_ == nullptr)) return false;
    // Labels are needed as soon as one list is missing: without a node list they pick the nodes,
    // without a link list they decide which links belong. With both lists they may be null.
    if ((node_list == nullptr || link_list == nullptr) && n > 0 && labels_ == nullptr) return false;
    if (table_->link_count > 0 && (table_->from == nullptr || table_->to == nullptr)) return false;
    for (const IntVector* list : {node_list, link_list}) {
      if (list != nullptr && (list->count < 0 || (list->count > 0 && list->items == nullptr))) return false;
    }
    // Holding the list to n entries also keeps its count within int32_t, which the cast in
    // count_nodes relies on.
    return node_list == nullptr || node_list->count <= n;
  }

  // The result sizes the graph, so it must match the number of nodes number_nodes will visit; both
  // follow the same list or label test.
  int32_t count_nodes(const IntVector* node_list) const {
    if (node_list != nullptr) return static_cast<int32_t>(node_list->count);
    int32_t count = 0;
    for (int32_t i = 0; i < table_->node_count; ++i) count += labels_[i] == group_ ? 1 : 0;
    return count;
  }

  // With labels {1, 0, 1} and group 1, new_index[0] becomes 0 and new_index[2] becomes 1, while
  // new_index[1] keeps its old value. A table index repeated in a node list takes a subgraph node
  // each time, and new_index then holds the last of them.
  int32_t number_nodes(Graph* graph, const IntVector* node_list) {
    int32_t k = 0;
    const int64_t candidates = node_list != nullptr ? node_list->count : table_->node_count;
    for (int64_t c = 0; c < candidates; ++c) {
      const int32_t i = node_list != nullptr ? node_list->items[c] : static_cast<int32_t>(c);
      // Must come before labels_ and new_index_ are indexed; only entries of a node list can fail
      // it.
      if (i < 0 || i >= table_->node_count) return kStatusBadArgument;
      if (node_list == nullptr && labels_[i] != group_) continue;
      new_index_[i] = k;
      const int32_t status = GraphNode_SetInt(Graph_GetNode(graph, k), graph, kNodeAttrIndex, i);
      if (status != kStatusOk) return status;
      ++k;
    }
    return kStatusOk;
  }

  int32_t copy_node_column(Graph* graph, const double* column, int32_t attribute) const {
    if (column == nullptr) return kStatusOk;
    for (int32_t k = 0; k < Graph_NodeCount(graph); ++k) {
      GraphNode* node = Graph_GetNode(graph, k);
      // The fallback -1 fails the range test below, so a node without a stored index is not used
      // to read the column.
      const int32_t index = GraphNode_GetInt(node, graph, kNodeAttrIndex, -1);
      if (index < 0 || index >= table_->node_count) return kStatusBadArgument;
      const int32_t status = GraphNode_SetDouble(node, graph, attribute, column[index]);
      if (status != kStatusOk) return status;
    }
    return kStatusOk;
  }

  // The group's links in one pass, repeats keeping the last candidate's
  // values as one Graph_AddLink and value copy per candidate would leave them.
  int32_t add_links(Graph* graph, const IntVector* link_list, bool skip_self_links, HostPool* pool) const {
    GroupLinks links;
    int32_t status = GroupLinks_Gather(&links, pool, table_, labels_, group_, new_index_, Graph_NodeCount(graph),
                                       link_list, skip_self_links);
    if (status != kStatusOk) return status;
    // copy_columns reads both this pair and the gathered rows during the bulk call, so links is
    // freed only after that call returns.
    std::pair<const GraphLinkTable*, const GroupLinks*> context{table_, &links};
    status = Graph_AddLinksBulk(graph, links.count, links.from, links.to, RepeatedLinkValues::last, copy_columns,
                                &context);
    GroupLinks_Free(&links);
    return status;
  }

 private:
  const GraphLinkTable* table_;
  const int32_t* labels_;
  int32_t group_;
  int32_t* new_index_;
};

}  // namespace

Graph* GraphGroups_Subgraph(GraphExtSettings* settings, const GraphLinkTable* table, const int32_t* labels,
                            int32_t group, int32_t* new_index, const IntVector* node_list, const IntVector* link_list,
                            const GraphBuildOptions* options, int32_t* status) {
  // The constructor only stores pointers, so table may still be null here; the test below checks
  // it before inputs_are_sound follows it.
  SubgraphBuilder builder(table, labels, group, new_index);
  if (settings == nullptr || settings->pool == nullptr || table == nullptr || options == nullptr ||
      !builder.inputs_are_sound(node_list, link_list)) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  // A copy on the stack: Graph_Create keeps its own, so nothing here can run out of memory.
  GraphBuildOptions subgraph_options = *options;
  subgraph_options.settings = settings;
  // number_nodes writes this attribute and copy_node_column reads it, so it is declared whatever
  // the host's options say.
  subgraph_options.node_index = 1;
  // The host's capacities are those of the whole graph: a group reserves for its own nodes.
  const int32_t group_nodes = builder.count_nodes(node_list);
  subgraph_options.node_capacity = group_nodes;
  subgraph_options.link_capacity = group_nodes;
  int32_t code = kStatusOk;
  Graph* graph = Graph_Create(&subgraph_options, group_nodes, &code);
  // A null graph with a good status counts as out of memory, so the steps below do not run on a
  // null graph.
  if (code == kStatusOk && graph == nullptr) code = kStatusOutOfMemory;
  if (code == kStatusOk) code = builder.number_nodes(graph, node_list);
  if (code == kStatusOk) code = builder.copy_node_column(graph, table->node_weight, kNodeAttrWeight);
  if (code == kStatusOk) code = builder.copy_node_column(graph, table->node_weight2, kNodeAttrWeight2);
  if (code == kStatusOk) code = builder.add_links(graph, link_list, subgraph_options.skip_self_links != 0, settings->pool);
  if (code != kStatusOk) {
    Graph_Destroy(graph);
    set_status(status, code);
    return nullptr;
  }
  set_status(status, kStatusOk);
  return graph;
}

Graph* GraphGroups_SubgraphByLabel(GraphExtSettings* settings, const GraphLinkTable* table, const int32_t* labels,
                                   int32_t group, int32_t* new_index, const GraphBuildOptions* options,
                                   int32_t* status) {
  return GraphGroups_Subgraph(settings, table, labels, group, new_index, nullptr, nullptr, options, status);
}
