/*
 * Makes link records and computes adjacency array capacities. A new record gets its attribute row
 * and serial first, then its end nodes, and is then appended to the graph's links list; entering
 * it in the adjacencies is left to the caller.
 */
#include "core/graph/graph_link_records.h"

#include <algorithm>
#include <cstring>

#include "core/containers/attr_layout.h"
#include "core/containers/block_pool.h"
#include "core/containers/list.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/settings/settings_report.h"
#include "host/status.h"

namespace {

constexpr int64_t kAdjacencyFirstCapacity = 4;
// Adjacency arrays double up to this many entries and then grow by kAdjacencyStep.
constexpr int64_t kAdjacencyDoublingLimit = 2000;
constexpr int64_t kAdjacencyStep = 1000;

}  // namespace

void Graph_ReportRefusedLink(const Graph* graph, int64_t from, int64_t to) {
  Settings_Report(graph->settings, kLevelError, kMessageAddLinkFailed, from, to);
}

GraphLink* Graph_NewLinkRecord(Graph* graph, int32_t from, int32_t to, int32_t* status) {
  auto* link = static_cast<GraphLink*>(BlockPool_Alloc(graph->link_pool));
  if (link == nullptr) {
    Graph_ReportRefusedLink(graph, from, to);
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  std::memset(link, 0, sizeof(*link));
  // Without this row, link->row stays null from the memset.
  if (AttrLayout_MaxId(graph->link_layout) >= 0) {
    link->row = AttrLayout_NewRow(graph->link_layout);
    if (link->row == nullptr) {
      BlockPool_Free(graph->link_pool, link);
      Graph_ReportRefusedLink(graph, from, to);
      set_status(status, kStatusOutOfMemory);
      return nullptr;
    }
    // The serial counter advances only when the layout carries the serial attribute.
    if (void* serial = Graph_AttrSlot(graph->link_layout, link->row, kLinkAttrSerial, sizeof(int64_t))) {
      std::memcpy(serial, &graph->next_link_serial, sizeof(int64_t));
      ++graph->next_link_serial;
    }
  }
  link->from = graph->nodes[from];
  link->to = graph->nodes[to];
  int32_t listed = kStatusOk;
  // If the append fails the link is still returned but not counted, so callers must test the
  // status and not the pointer.
  if (List_Append(graph->links, link, &listed) == nullptr) {
    Graph_ReportRefusedLink(graph, from, to);
    set_status(status, listed);
    return link;
  }
  ++graph->link_count;
  set_status(status, kStatusOk);
  return link;
}

int64_t GraphAdjacency_GrownCapacity(int64_t capacity) {
  if (capacity <= 0) return kAdjacencyFirstCapacity;
  // Capacities run 4, 8, 16 and so on to 1024; doubling that would pass 2000, so 2024 and 3024
  // follow. The 64-bit type keeps the doubling from overflowing before the cap applies.
  const int64_t next = 2 * capacity <= kAdjacencyDoublingLimit ? 2 * capacity : capacity + kAdjacencyStep;
  return std::min<int64_t>(next, INT32_MAX);
}

int64_t GraphAdjacency_CapacityFor(int64_t entries) {
  // Replays the growth from empty, so 5 entries give 8 and 0 entries give 0. Entries must not
  // exceed INT32_MAX, where the capacity stops growing and the loop could not end.
  int64_t capacity = 0;
  while (capacity < entries) capacity = GraphAdjacency_GrownCapacity(capacity);
  return capacity;
}
