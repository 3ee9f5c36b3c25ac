// The rows a grid run reads for an undirected link list, laid out so that the
// grid sees the adjacency a single machine builds from the list: labels are
// the zero-padded node numbers ("n00007"), every node's rows follow each
// other in increasing node order, and a node's rows name its neighbours in
// the order the list meets them (each link once from either end). Nodes are
// dealt to captains in contiguous stretches, node v to captain
// floor(v * captains / n), so no from label is on two captains. A weighted
// list gives each row its link's weight, in text that reads back exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "testhost/graph_builder.h"
#include "testhost/text_fields.h"

inline std::string node_row_label(int32_t v) {
  char label[16];
  std::snprintf(label, sizeof label, "n%05d", v);
  return label;
}

// The node a row label names, or -1.
inline int32_t node_of_row_label(const std::string& label) {
  if (label.size() != 6 || label[0] != 'n') return -1;
  return static_cast<int32_t>(std::strtol(label.c_str() + 1, nullptr, 10));
}

inline std::vector<std::vector<std::string>> node_rows_by_captain(const testhost::EdgeList& edges, int32_t captains) {
  // Each node's rows: the far end and the link's weight column ("" without weights).
  std::vector<std::vector<std::pair<int32_t, std::string>>> neighbours(static_cast<size_t>(edges.node_count));
  for (size_t j = 0; j < edges.from.size(); ++j) {
    const std::string weight = edges.weights.empty() ? "" : " " + testhost::double_text(edges.weights[j]);
    neighbours[edges.from[j]].emplace_back(edges.to[j], weight);
    neighbours[edges.to[j]].emplace_back(edges.from[j], weight);
  }
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(captains));
  for (int32_t v = 0; v < edges.node_count; ++v) {
    const int64_t captain = int64_t{v} * captains / edges.node_count;
    for (const auto& [w, weight] : neighbours[v])
      rows[captain].push_back(node_row_label(v) + " " + node_row_label(w) + weight);
  }
  return rows;
}
