// Reach of a whole source list as one multi-source breadth-first search by
// levels: the sources (each once), then the nodes one link from any of them,
// and so on up to the hop limit. Each node is marked and expanded at most
// once per run, and each adjacency entry read at most once (or each link once
// for a level read in one pass), however many sources share a neighbourhood.
// The union it marks is the union of the per-source reach sets within the hop
// limit.
#pragma once

#include <cstdint>

#include "core/adjacency/compact_adjacency.h"
#include "core/containers/list.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"

// Far ends of the adjacency entries of a level's nodes, read from the
// graph's records. Each entry costs a jump to its link record and one to the
// far node, anywhere in memory. Once a level's entries come to half the
// graph's links or more, one pass over the graph's list of links, whose
// records lie in the order they were made, reads them far more cheaply: the
// level's nodes are told apart in seen while it runs.
struct GraphEntries {
  const Graph* graph;

  template <typename Mark>
  void expand(const int32_t* list, int32_t count, int32_t* seen, Mark mark) const {
    GraphNode* const* nodes = graph->nodes;
    int64_t entries = 0;
    for (int32_t p = 0; p < count; ++p) entries += nodes[list[p]]->link_count;
    if (2 * entries >= graph->link_count) {
      pass_over_links(list, count, seen, mark);
      return;
    }
    for (int32_t p = 0; p < count; ++p) {
      const GraphNode* node = nodes[list[p]];
      GraphLink* const* adjacency = node->adjacency;
      const int32_t degree = node->link_count;
      for (int32_t i = 0; i < degree; ++i) {
        const GraphLink* link = adjacency[i];
        mark((link->from == node ? link->to : link->from)->index);
      }
    }
  }

 private:
  static constexpr int32_t kInLevel = 2;

  // A link is an entry of its from node, and of its to node too unless the
  // graph lists links at their from node only.
  template <typename Mark>
  void pass_over_links(const int32_t* list, int32_t count, int32_t* seen, Mark mark) const {
    for (int32_t p = 0; p < count; ++p) seen[list[p]] = kInLevel;
    const bool both_ends = Graph_GetType(graph) != kGraphDirected;
    for (ListNode* entry = List_Next(Graph_LinkList(graph)); entry != nullptr; entry = List_Next(entry)) {
      const auto* link = static_cast<const GraphLink*>(List_Data(entry));
      const int32_t from = link->from->index;
      const int32_t to = link->to->index;
      if (seen[from] == kInLevel) mark(to);
      if (both_ends && seen[to] == kInLevel) mark(from);
    }
    for (int32_t p = 0; p < count; ++p) seen[list[p]] = 1;
  }
};

// The same from a compact adjacency of every entry, node by node.
struct CompactEntries {
  const int64_t* offsets;
  const int32_t* far;

  explicit CompactEntries(const CompactAdjacency& adjacency) : offsets(adjacency.offsets()), far(adjacency.far()) {}

  template <typename Mark>
  void expand(const int32_t* list, int32_t count, int32_t*, Mark mark) const {
    for (int32_t p = 0; p < count; ++p) {
      const int32_t u = list[p];
      const int64_t end = offsets[u + 1];
      for (int64_t e = offsets[u]; e < end; ++e) mark(far[e]);
    }
  }
};

// Marks seen[v] = 1 for every node within hop_limit links of a source and
// lists them in order[] (n entries) level by level; seen must be 0 for every
// node not yet listed. Gives the number listed.
template <typename Entries>
int32_t Reach_MarkLevels(const Entries& entries, int32_t k, const int32_t* sources, int32_t hop_limit,
                         int32_t* seen, int32_t* order) {
  int32_t count = 0;
  auto mark = [seen, order, &count](int32_t v) {
    if (seen[v] != 0) return;
    seen[v] = 1;
    order[count++] = v;
  };
  for (int32_t i = 0; i < k; ++i) mark(sources[i]);
  int32_t level_start = 0;
  for (int32_t depth = 0; depth < hop_limit && level_start < count; ++depth) {
    const int32_t level_end = count;
    entries.expand(order + level_start, level_end - level_start, seen, mark);
    level_start = level_end;
  }
  return count;
}
