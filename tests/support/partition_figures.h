// Figures of a partition of an undirected graph, computed the plain way for
// checking an engine's results: the (weighted) modularity at resolution 1, whether
// every community is connected, and the summed link weights between each
// pair of communities (the quotient graph's links).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "testhost/graph_builder.h"

// The graphs are link lists, each link once; without weights every link weighs 1.
using PlainGraph = testhost::EdgeList;

// Sum over communities of L_c / m - (d_c / 2m)^2, with link weights where the graph has them.
inline double plain_modularity(const PlainGraph& g, const std::vector<int32_t>& labels) {
  auto weight = [&](size_t j) { return g.weights.empty() ? 1.0 : g.weights[j]; };
  double m = 0.0;
  for (size_t j = 0; j < g.from.size(); ++j) m += weight(j);
  if (m == 0.0) return 0.0;
  std::map<int32_t, double> inside;
  std::map<int32_t, double> degree;
  for (size_t j = 0; j < g.from.size(); ++j) {
    const int32_t a = labels[g.from[j]];
    const int32_t b = labels[g.to[j]];
    if (a == b) inside[a] += weight(j);
    degree[a] += weight(j);
    degree[b] += weight(j);
  }
  double q = 0.0;
  for (const auto& [label, d] : degree) {
    const double share = d / (2.0 * m);
    q += inside[label] / m - share * share;
  }
  return q;
}

// The labels of the nodes that appear in a link; others may carry any label.
inline bool every_community_connected(const PlainGraph& g, const std::vector<int32_t>& labels) {
  std::vector<int32_t> parent(static_cast<size_t>(g.node_count));
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (size_t j = 0; j < g.from.size(); ++j)
    if (labels[g.from[j]] == labels[g.to[j]]) parent[root(g.from[j])] = root(g.to[j]);
  std::map<int32_t, int32_t> part_of_label;
  std::vector<bool> linked(static_cast<size_t>(g.node_count), false);
  for (size_t j = 0; j < g.from.size(); ++j) linked[g.from[j]] = linked[g.to[j]] = true;
  for (int32_t v = 0; v < g.node_count; ++v) {
    if (!linked[v]) continue;
    const auto [at, fresh] = part_of_label.emplace(labels[v], root(v));
    if (!fresh && at->second != root(v)) return false;
  }
  return true;
}

// Each pair of different communities that a link joins, smaller first, with the links' summed weight (their count without weights).
inline std::map<std::pair<int32_t, int32_t>, double> block_sums(const PlainGraph& g,
                                                                const std::vector<int32_t>& labels) {
  std::map<std::pair<int32_t, int32_t>, double> sums;
  for (size_t j = 0; j < g.from.size(); ++j) {
    const int32_t a = labels[g.from[j]];
    const int32_t b = labels[g.to[j]];
    if (a != b) sums[{std::min(a, b), std::max(a, b)}] += g.weights.empty() ? 1.0 : g.weights[j];
  }
  return sums;
}
