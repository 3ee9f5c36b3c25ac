// Input rows of a grid run laid out as scripts/grid-example.sh lays out the
// karate club: both directions of every link, labels "n" and the node
// number in five digits, each node's rows together in link order, and node
// v on captain floor(v * captains / nodes). A node without links has no row
// and so no place in the run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/partition_figures.h"

inline std::string example_label(int32_t node) {
  char text[16];
  std::snprintf(text, sizeof text, "n%05d", node);
  return text;
}

// The node of a label example_label made, or -1.
inline int32_t example_node(const std::string& label) {
  if (label.size() != 6 || label[0] != 'n') return -1;
  return static_cast<int32_t>(std::strtol(label.c_str() + 1, nullptr, 10));
}

inline std::vector<std::vector<std::string>> example_rows(const PlainGraph& g, int captains) {
  std::vector<std::vector<std::string>> of_node(static_cast<size_t>(g.nodes));
  for (size_t j = 0; j < g.from.size(); ++j) {
    of_node[g.from[j]].push_back(example_label(g.from[j]) + " " + example_label(g.to[j]));
    of_node[g.to[j]].push_back(example_label(g.to[j]) + " " + example_label(g.from[j]));
  }
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(captains));
  for (int32_t v = 0; v < g.nodes; ++v) {
    auto& own = rows[static_cast<size_t>(int64_t{v} * captains / g.nodes)];
    own.insert(own.end(), of_node[v].begin(), of_node[v].end());
  }
  return rows;
}
