/*
 * Creates a graph from build options, enlarges its node array and tears it down. Creation declares
 * the requested attributes, finalises the three layouts, then makes the nodes and the graph's own
 * row, since rows are taken from finalised layouts. Node and link records come from block pools,
 * while the node array and each node's adjacency are separate blocks of the settings pool. Each
 * part is stored in the graph as soon as it exists, so one destroy routine serves both a failed
 * creation and a finished graph.
 */
#include "core/graph/graph.h"

#include <algorithm>
#include <cstring>

#include "core/containers/attr_layout.h"
#include "core/containers/block_pool.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_init_flags.h"
#include "core/containers/list.h"
#include "core/util/missing_value.h"
#include "core/graph/node_key_map.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Ids count from 0, so a layout whose largest id is 0 already has an attribute.
bool layout_has_attributes(const AttrLayout* layout) { return AttrLayout_MaxId(layout) >= 0; }

// Ties a request field of the options to the attribute it asks for. The pointer to member lets one
// loop read a different field for each table row.
struct Declaration {
  int32_t GraphBuildOptions::*request;
  int32_t id;
  int32_t type;
};

// Attributes a non-zero request code asks for, in the order they are declared.
constexpr Declaration kLinkDeclarations[] = {
    {&GraphBuildOptions::link_weight, kLinkAttrWeight, kAttrTypeDouble},
    {&GraphBuildOptions::link_weight2, kLinkAttrWeight2, kAttrTypeDouble},
    {&GraphBuildOptions::link_value62, kLinkAttrValue62, kAttrTypeDouble},
    {&GraphBuildOptions::link_value63, kLinkAttrValue63, kAttrTypeDouble},
    {&GraphBuildOptions::link_value70, kLinkAttrValue70, kAttrTypeDouble},
    {&GraphBuildOptions::link_value64, kLinkAttrValue64, kAttrTypeWord2},
    {&GraphBuildOptions::link_serial, kLinkAttrSerial, kAttrTypeInt64},
};
constexpr Declaration kNodeDeclarations[] = {
    {&GraphBuildOptions::node_weight, kNodeAttrWeight, kAttrTypeDouble},
    {&GraphBuildOptions::node_weight2, kNodeAttrWeight2, kAttrTypeDouble},
    {&GraphBuildOptions::node_value54, kNodeAttrValue54, kAttrTypeWord2},
    {&GraphBuildOptions::node_index, kNodeAttrIndex, kAttrTypeInt32},
};

// Declares the table's rows in order and stops at the first failure. A request code is only tested
// against 0 here; the attribute type comes from the table, not from the code.
template <std::size_t N>
int32_t declare_requested(AttrLayout* layout, const GraphBuildOptions* options, const Declaration (&table)[N]) {
  for (const Declaration& d : table) {
    if (options->*d.request == 0) continue;
    const int32_t status = AttrLayout_Declare(layout, d.id, d.type);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

// Everything but the nodes: layouts declared and finalised, pools, list and rows.
int32_t build_frame(Graph* graph, const GraphBuildOptions* options) {
  GraphExtSettings* settings = graph->settings;
  int32_t status = kStatusOk;
  // The result goes straight into the graph, here and for the parts below, so an early return
  // needs no cleanup: Graph_Create destroys the graph with whatever it holds by then.
  graph->graph_layout = AttrLayout_Create(settings, &status);
  if (graph->graph_layout == nullptr) return status;
  graph->node_layout = AttrLayout_Create(settings, &status);
  if (graph->node_layout == nullptr) return status;
  graph->link_layout = AttrLayout_Create(settings, &status);
  if (graph->link_layout == nullptr) return status;
  graph->node_pool = BlockPool_Create(settings, sizeof(GraphNode), graph->node_capacity);
  if (graph->node_pool == nullptr) return kStatusOutOfMemory;
  graph->link_pool = BlockPool_Create(settings, sizeof(GraphLink), graph->link_capacity);
  if (graph->link_pool == nullptr) return kStatusOutOfMemory;
  graph->links = List_CreateSized(settings, graph->link_capacity, &status);
  if (graph->links == nullptr) return status;

  const double missing = MissingValue();
  graph->default_link_value = missing;
  graph->default_link62 = missing;
  graph->default_link63 = missing;
  graph->default_link70 = missing;
  graph->default_node_value = missing;

  // The graph keeps its own copy, which Graph_Destroy frees, so it does not hold on to the
  // caller's options record.
  graph->build_options = GraphBuildOptions_Copy(settings, options, &status);
  if (graph->build_options == nullptr) return status;

  if ((status = AttrLayout_Declare(graph->graph_layout, kGraphAttrType, kAttrTypeInt32)) != kStatusOk) return status;
  if ((status = declare_requested(graph->link_layout, options, kLinkDeclarations)) != kStatusOk) return status;
  if ((status = declare_requested(graph->node_layout, options, kNodeDeclarations)) != kStatusOk) return status;
  // This adds declarations too, so it has to come before the layouts are finalised.
  if ((status = Graph_DeclareInits(graph, options)) != kStatusOk) return status;

  if ((status = AttrLayout_Finalize(graph->graph_layout, kGraphRowsPerBlock)) != kStatusOk) return status;
  if ((status = AttrLayout_Finalize(graph->node_layout, graph->node_capacity)) != kStatusOk) return status;
  if ((status = AttrLayout_Finalize(graph->link_layout, graph->link_capacity)) != kStatusOk) return status;
  return kStatusOk;
}

}  // namespace

// Raises the node count to new_count and creates the nodes in between. It does not shrink: a
// smaller or equal count succeeds and changes nothing. Pointers to existing nodes stay valid, but
// the array itself may move.
int32_t Graph_GrowNodes(Graph* graph, int32_t new_count) {
  if (graph == nullptr || graph->nodes == nullptr || new_count < 0) return kStatusBadArgument;
  if (new_count <= graph->node_count) return kStatusOk;
  HostPool* pool = graph->settings->pool;
  if (new_count > graph->node_capacity) {
    // Twice the wanted count leaves room for later growth: asking for 150 nodes with a capacity of
    // 100 gives 300 slots. The product is taken in 64 bits, as new_count may be near INT32_MAX.
    const int64_t capacity = std::max<int64_t>(2 * static_cast<int64_t>(new_count), 10);
    void* grown = host_pool_realloc(pool, graph->nodes, static_cast<std::size_t>(capacity) * sizeof(GraphNode*));
    if (grown == nullptr) return kStatusOutOfMemory;
    graph->nodes = static_cast<GraphNode**>(grown);
    // A null slot means that no node has been made there, and the loop below relies on it, so the
    // added slots must be cleared.
    std::memset(graph->nodes + graph->node_capacity, 0,
                static_cast<std::size_t>(capacity - graph->node_capacity) * sizeof(GraphNode*));
    graph->node_capacity = capacity;
  }
  // Without node attributes no rows are taken, and row stays null from the clearing of the record.
  const bool with_rows = layout_has_attributes(graph->node_layout);
  for (int32_t i = graph->node_count; i < new_count; ++i) {
    // A node made before an earlier failure is taken as it is.
    if (graph->nodes[i] != nullptr) continue;
    auto* node = static_cast<GraphNode*>(BlockPool_Alloc(graph->node_pool));
    if (node == nullptr) return kStatusOutOfMemory;
    std::memset(node, 0, sizeof(*node));
    node->index = i;
    if (with_rows) {
      node->row = AttrLayout_NewRow(graph->node_layout);
      if (node->row == nullptr) {
        // The slot is still null at this point, so the node would be lost to the graph if it were
        // not given back; a later call then makes it afresh.
        BlockPool_Free(graph->node_pool, node);
        return kStatusOutOfMemory;
      }
    }
    graph->nodes[i] = node;
  }
  // The count rises only when all the nodes exist. After a failure the nodes already made stay in
  // their slots above the old count, and the next call picks them up.
  graph->node_count = new_count;
  return kStatusOk;
}

// The graph type must lie between kGraphUndirected and kGraphDirectedBoth, and a node count of 0
// is allowed. On failure the result is null, the status tells why, and nothing of the graph is
// left allocated.
Graph* Graph_Create(const GraphBuildOptions* options, int32_t node_count, int32_t* status) {
  if (options == nullptr || options->settings == nullptr || options->settings->pool == nullptr || node_count < 0 ||
      options->graph_type < kGraphUndirected || options->graph_type > kGraphDirectedBoth) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  GraphExtSettings* settings = options->settings;
  // Zeroed, because Graph_Destroy may see the graph half built and tells by null pointers which
  // parts exist.
  auto* graph = static_cast<Graph*>(host_pool_alloc(settings->pool, sizeof(Graph), true));
  if (graph == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  graph->settings = settings;
  graph->node_key_map = nullptr;
  // The link hint is compared with the node count, too: a graph rarely has fewer links than nodes.
  graph->node_capacity = std::max<int64_t>({options->node_capacity, kBuildDefaultCapacity, node_count});
  graph->link_capacity = std::max<int64_t>({options->link_capacity, kBuildDefaultCapacity, node_count});

  int32_t result = build_frame(graph, options);
  if (result == kStatusOk) {
    graph->nodes = static_cast<GraphNode**>(
        host_pool_alloc(settings->pool, static_cast<std::size_t>(graph->node_capacity) * sizeof(GraphNode*), true));
    // The capacity is at least node_count, so this first growth fills the array without
    // reallocating it.
    result = graph->nodes == nullptr ? kStatusOutOfMemory : Graph_GrowNodes(graph, node_count);
  }
  if (result == kStatusOk) {
    graph->graph_row = AttrLayout_NewRow(graph->graph_layout);
    int32_t* type = static_cast<int32_t*>(AttrLayout_Slot(graph->graph_layout, graph->graph_row, kGraphAttrType));
    // The row is tested before the slot, so that a row that could not be allocated is reported as
    // out of memory and not as a bad argument.
    if (graph->graph_row == nullptr) {
      result = kStatusOutOfMemory;
    } else if (type == nullptr) {
      result = kStatusBadArgument;
    } else {
      *type = options->graph_type;
    }
  }
  if (result != kStatusOk) {
    Graph_Destroy(graph);
    set_status(status, result);
    return nullptr;
  }
  set_status(status, kStatusOk);
  return graph;
}

void Graph_Destroy(Graph* graph) {
  // Without settings there is no pool to give anything back to.
  if (graph == nullptr || graph->settings == nullptr || graph->settings->pool == nullptr) return;
  // The pool is read now because it is still needed for the last step, which frees the graph
  // itself.
  HostPool* pool = graph->settings->pool;
  if (graph->nodes != nullptr) {
    // The adjacency pointers live in the node records, so these blocks must be freed before the
    // node pool takes the records away.
    for (int32_t i = 0; i < graph->node_count; ++i) {
      GraphNode* node = graph->nodes[i];
      if (node != nullptr && node->adjacency != nullptr) host_pool_free(pool, node->adjacency);
    }
    host_pool_free(pool, graph->nodes);
  }
  // Node and link records, rows and list nodes go with their block pools.
  BlockPool_Destroy(graph->node_pool);
  BlockPool_Destroy(graph->link_pool);
  // The link records are already gone. With no callback the list only steps over its data pointers
  // and does not follow them.
  List_Destroy(graph->links, nullptr);
  AttrLayout_Destroy(graph->graph_layout);
  AttrLayout_Destroy(graph->node_layout);
  AttrLayout_Destroy(graph->link_layout);
  if (graph->node_key_map != nullptr) {
    NodeKeyMap_Destroy(graph->node_key_map);
    graph->node_key_map = nullptr;
  }
  GraphBuildOptions_Free(graph->build_options);
  host_pool_free(pool, graph);
}
