// Reach of a whole source list as one multi-source breadth-first search by
// levels: the sources (each once), then the nodes one link from any of them,
// and so on up to the hop limit. Each node is marked and expanded at most
// once per run and each adjacency entry read at most once, however many
// sources share a neighbourhood. The union it marks is the union of the
// per-source reach sets within the hop limit.
#pragma once

#include <cstdint>

#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"

// Far ends of a node's adjacency entries, read from the graph's records.
struct GraphEntries {
  GraphNode* const* nodes;

  template <typename Mark>
  void each_far(int32_t u, Mark mark) const {
    const GraphNode* node = nodes[u];
    GraphLink* const* adjacency = node->adjacency;
    const int32_t degree = node->link_count;
    for (int32_t i = 0; i < degree; ++i) {
      const GraphLink* link = adjacency[i];
      mark((link->from == node ? link->to : link->from)->index);
    }
  }
};

// The same from a compact adjacency of every entry.
struct CompactEntries {
  const int64_t* offsets;
  const int32_t* far;

  explicit CompactEntries(const CompactAdjacency& adjacency) : offsets(adjacency.offsets()), far(adjacency.far()) {}

  template <typename Mark>
  void each_far(int32_t u, Mark mark) const {
    const int64_t end = offsets[u + 1];
    for (int64_t e = offsets[u]; e < end; ++e) mark(far[e]);
  }
};

// Marks seen[v] = 1 for every node within hop_limit links of a source and
// lists them in order[] (n entries) in the order they were reached; seen
// must be 0 for every node not yet listed. Gives the number listed.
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
    for (int32_t i = level_start; i < level_end; ++i) entries.each_far(order[i], mark);
    level_start = level_end;
  }
  return count;
}
