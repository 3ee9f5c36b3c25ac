/*
 * Adds links to a graph while keeping each node's adjacency sorted by the other end's index. A
 * single add validates the indexes, grows the nodes if needed, looks for a repeat, makes the link
 * record and then lists it at one or both ends. Building from columns creates the graph first and
 * hands all links to the bulk routine, with a callback that stores the weights. A failed build
 * destroys the graph, whereas a failed single add leaves it to the caller.
 */
#include "core/graph/graph_add_link.h"

#include <algorithm>
#include <cstring>

#include "core/containers/attr_layout.h"
#include "core/containers/block_pool.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_bulk_links.h"
#include "core/graph/graph_link_records.h"
#include "core/containers/list.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Gathers the report, the status and the null result for refusals. The indexes are 64-bit to suit
// the report, and may be negative or too large.
GraphLink* refuse(const Graph* graph, int64_t from, int64_t to, int32_t code, int32_t* status) {
  Graph_ReportRefusedLink(graph, from, to);
  set_status(status, code);
  return nullptr;
}

// Puts link at position, the first entry whose other end is not below the
// link's, so the newest of equal entries comes first.
int32_t insert_into_adjacency(HostPool* pool, GraphNode* node, GraphLink* link, int32_t position) {
  // With spare capacity the tail moves up one place, and memmove is required because the ranges
  // overlap. Inserting other end 4 into 1, 4, 7 at position 1 moves 4 and 7 to places 2 and 3,
  // leaving place 1 free.
  if (node->adjacency != nullptr && node->link_count < node->adjacency_capacity) {
    std::memmove(node->adjacency + position + 1, node->adjacency + position,
                 static_cast<std::size_t>(node->link_count - position) * sizeof(GraphLink*));
  } else {
    const int64_t capacity =
        GraphAdjacency_GrownCapacity(node->adjacency == nullptr ? 0 : node->adjacency_capacity);
    auto* grown = static_cast<GraphLink**>(host_pool_alloc(pool, static_cast<std::size_t>(capacity) * sizeof(GraphLink*), true));
    if (grown == nullptr) return kStatusOutOfMemory;
    if (node->adjacency != nullptr) {
      // The two copies leave a gap at position for the new link. The old array is freed only after
      // both, and a failed allocation above leaves the node unchanged.
      std::memcpy(grown, node->adjacency, static_cast<std::size_t>(position) * sizeof(GraphLink*));
      std::memcpy(grown + position + 1, node->adjacency + position,
                  static_cast<std::size_t>(node->link_count - position) * sizeof(GraphLink*));
      host_pool_free(pool, node->adjacency);
    }
    node->adjacency = grown;
    node->adjacency_capacity = static_cast<int32_t>(capacity);
  }
  node->adjacency[position] = link;
  ++node->link_count;
  return kStatusOk;
}

}  // namespace

GraphLink* Graph_AddLink(Graph* graph, int32_t from, int32_t to, int32_t* status) {
  if (graph == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  if (graph->nodes == nullptr || from < 0 || to < 0) return refuse(graph, from, to, kStatusBadArgument, status);

  // One past INT32_MAX nodes cannot be counted.
  const int64_t needed = static_cast<int64_t>(std::max(from, to)) + 1;
  if (needed > INT32_MAX) return refuse(graph, from, to, kStatusBadArgument, status);
  // Growth comes before the repeat test and is not undone if a later step fails. With 3 nodes,
  // adding 0 to 5 needs 6, so nodes 3 to 5 are created.
  if (needed > graph->node_count) {
    const int32_t grown = Graph_GrowNodes(graph, static_cast<int32_t>(needed));
    if (grown != kStatusOk) {
      set_status(status, grown);
      return nullptr;
    }
  }
  // Fetched only after growth, which may replace the nodes array and is what makes these indexes
  // valid.
  GraphNode* from_node = graph->nodes[from];
  GraphNode* to_node = graph->nodes[to];
  const int32_t type = Graph_GetType(graph);
  // A link from a node to itself is listed once whatever the type; a second listing would count it
  // twice in the same adjacency. Fullness is tested at both ends before a record exists, so a
  // refusal leaves nothing half listed.
  const bool listed_at_to = type != kGraphDirected && from != to;
  // An adjacency's entry count is 32-bit.
  if (from_node->link_count == INT32_MAX || (listed_at_to && to_node->link_count == INT32_MAX)) {
    return refuse(graph, from, to, kStatusBadArgument, status);
  }

  // The bisection that looks for a repeat also gives the from node's insertion point.
  const int32_t from_position = GraphNode_LowerBound(from_node, to);
  const GraphBuildOptions* options = graph->build_options;
  if ((options == nullptr || options->parallel_links == 0) && from_position < from_node->link_count) {
    GraphLink* existing = from_node->adjacency[from_position];
    // The bisection only promises an index not below to, so equality still has to be checked.
    // Where links are listed at both ends, an existing 5 to 3 also blocks 3 to 5; on a directed
    // graph it does not, being listed at 5 only.
    if (GraphLink_OtherEnd(existing, from_node) == to_node) {
      set_status(status, kStatusLinkExists);
      return existing;
    }
  }

  int32_t made = kStatusOk;
  GraphLink* link = Graph_NewLinkRecord(graph, from, to, &made);
  if (made != kStatusOk) {
    set_status(status, made);
    return link;
  }

  HostPool* pool = graph->settings->pool;
  int32_t inserted = insert_into_adjacency(pool, from_node, link, from_position);
  if (inserted == kStatusOk && listed_at_to) {
    // The second position is searched separately, because it depends on the to node's own
    // adjacency and on the index from.
    inserted = insert_into_adjacency(pool, to_node, link, GraphNode_LowerBound(to_node, from));
  }
  set_status(status, inserted);
  return link;
}

namespace {

// Borrows the caller's columns for the duration of the bulk call. has61 is worked out once,
// sparing a layout lookup per link.
struct LinkWeights {
  const double* weights60;
  const double* weights61;
  bool has61;
};

void write_weights(GraphLink* link, const Graph* graph, int64_t index, void* context) {
  const auto* w = static_cast<const LinkWeights*>(context);
  GraphLink_SetWeight(link, graph, w->weights60[index]);
  if (w->has61) GraphLink_SetWeight2(link, graph, w->weights61 != nullptr ? w->weights61[index] : 1.0);
}

}  // namespace

Graph* Graph_CreateFromLinks(GraphExtSettings* /*settings*/, int32_t node_count, int32_t link_count,
                             const int32_t* from, const int32_t* to, const double* weights60,
                             const double* weights61, const GraphBuildOptions* options, int32_t* status) {
  // Checked before anything is created, so there is nothing to free. With no links, null columns
  // are accepted.
  if (link_count < 0 || (link_count > 0 && (from == nullptr || to == nullptr))) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  int32_t result = kStatusOk;
  Graph* graph = Graph_Create(options, node_count, &result);
  if (graph == nullptr) {
    set_status(status, result);
    return nullptr;
  }
  LinkWeights weights{weights60, weights61, Graph_HasLinkAttr(graph, kLinkAttrWeight2) != 0};
  // Attribute 61 is written only by the callback, which needs weights60 and a declared attribute
  // 60. Passing weights61 alone therefore stores nothing.
  const bool writes = weights60 != nullptr && Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0;
  result = Graph_AddLinksBulk(graph, link_count, from, to, RepeatedLinkValues::first,
                              writes ? write_weights : nullptr, &weights);
  if (result != kStatusOk) {
    Graph_Destroy(graph);
    set_status(status, result);
    return nullptr;
  }
  set_status(status, kStatusOk);
  return graph;
}
