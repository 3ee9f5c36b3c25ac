#include "core/graph/graph_add_link.h"

#include <algorithm>
#include <cstring>

#include "core/containers/attr_layout.h"
#include "core/containers/block_pool.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/containers/list.h"
#include "core/settings/settings_report.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/message_handler.h"

namespace {

// Adjacency arrays double up to this many entries and then grow by kAdjacencyStep.
constexpr int64_t kAdjacencyDoublingLimit = 2000;
constexpr int64_t kAdjacencyStep = 1000;
constexpr int32_t kAdjacencyFirstCapacity = 4;

void report_refused(const Graph* graph, int64_t from, int64_t to) {
  Settings_Report(graph->settings, kLevelError, kMessageAddLinkFailed, from, to);
}

GraphLink* refuse(const Graph* graph, int64_t from, int64_t to, int32_t code, int32_t* status) {
  report_refused(graph, from, to);
  set_status(status, code);
  return nullptr;
}

int64_t grown_capacity(int64_t capacity) {
  if (capacity <= 0) return kAdjacencyFirstCapacity;
  const int64_t next = 2 * capacity <= kAdjacencyDoublingLimit ? 2 * capacity : capacity + kAdjacencyStep;
  return std::min<int64_t>(next, INT32_MAX);
}

// Puts link at position, the first entry whose other end is not below the
// link's, so the newest of equal entries comes first.
int32_t insert_into_adjacency(HostPool* pool, GraphNode* node, GraphLink* link, int32_t position) {
  if (node->adjacency != nullptr && node->link_count < node->adjacency_capacity) {
    std::memmove(node->adjacency + position + 1, node->adjacency + position,
                 static_cast<std::size_t>(node->link_count - position) * sizeof(GraphLink*));
  } else {
    const int64_t capacity = node->adjacency == nullptr ? kAdjacencyFirstCapacity
                                                        : grown_capacity(node->adjacency_capacity);
    auto* grown = static_cast<GraphLink**>(host_pool_alloc(pool, static_cast<std::size_t>(capacity) * sizeof(GraphLink*), true));
    if (grown == nullptr) return kStatusOutOfMemory;
    if (node->adjacency != nullptr) {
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
  if (needed > graph->node_count) {
    const int32_t grown = Graph_GrowNodes(graph, static_cast<int32_t>(needed));
    if (grown != kStatusOk) {
      set_status(status, grown);
      return nullptr;
    }
  }
  GraphNode* from_node = graph->nodes[from];
  GraphNode* to_node = graph->nodes[to];
  const int32_t type = Graph_GetType(graph);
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
    if (GraphLink_OtherEnd(existing, from_node) == to_node) {
      set_status(status, kStatusLinkExists);
      return existing;
    }
  }

  auto* link = static_cast<GraphLink*>(BlockPool_Alloc(graph->link_pool));
  if (link == nullptr) return refuse(graph, from, to, kStatusOutOfMemory, status);
  std::memset(link, 0, sizeof(*link));
  if (AttrLayout_MaxId(graph->link_layout) >= 0) {
    link->row = AttrLayout_NewRow(graph->link_layout);
    if (link->row == nullptr) {
      BlockPool_Free(graph->link_pool, link);
      return refuse(graph, from, to, kStatusOutOfMemory, status);
    }
    if (void* serial = Graph_AttrSlot(graph->link_layout, link->row, kLinkAttrSerial, sizeof(int64_t))) {
      std::memcpy(serial, &graph->next_link_serial, sizeof(int64_t));
      ++graph->next_link_serial;
    }
  }
  link->from = from_node;
  link->to = to_node;
  int32_t listed = kStatusOk;
  if (List_Append(graph->links, link, &listed) == nullptr) {
    report_refused(graph, from, to);
    set_status(status, listed);
    return link;
  }
  ++graph->link_count;

  HostPool* pool = graph->settings->pool;
  int32_t inserted = insert_into_adjacency(pool, from_node, link, from_position);
  if (inserted == kStatusOk && listed_at_to) {
    inserted = insert_into_adjacency(pool, to_node, link, GraphNode_LowerBound(to_node, from));
  }
  set_status(status, inserted);
  return link;
}

Graph* Graph_CreateFromLinks(GraphExtSettings* /*settings*/, int32_t node_count, int32_t link_count,
                             const int32_t* from, const int32_t* to, const double* weights60,
                             const double* weights61, const GraphBuildOptions* options, int32_t* status) {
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
  const bool has60 = Graph_HasLinkAttr(graph, kLinkAttrWeight) != 0;
  const bool has61 = Graph_HasLinkAttr(graph, kLinkAttrWeight2) != 0;
  for (int32_t i = 0; i < link_count; ++i) {
    GraphLink* link = Graph_AddLink(graph, from[i], to[i], &result);
    if (result == kStatusLinkExists) continue;
    if (result != kStatusOk) {
      Graph_Destroy(graph);
      set_status(status, result);
      return nullptr;
    }
    if (weights60 != nullptr && has60) {
      GraphLink_SetWeight(link, graph, weights60[i]);
      if (has61) GraphLink_SetWeight2(link, graph, weights61 != nullptr ? weights61[i] : 1.0);
    }
  }
  set_status(status, kStatusOk);
  return graph;
}
