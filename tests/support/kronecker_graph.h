// A Kronecker graph (Graph500 quadrant scheme) as an undirected link list
// without self-links, repeated pairs or isolated nodes, so that a test can
// hand every node to a reader that only learns of nodes through their links.
// The draw uses only the 64-bit Mersenne Twister's raw output, so one seed
// gives the same graph with any standard library.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "testhost/graph_builder.h"

inline testhost::EdgeList kronecker_graph(int32_t scale, int32_t degree, uint64_t seed) {
  constexpr double kA = 0.57;
  constexpr double kB = 0.19;
  constexpr double kC = 0.19;
  std::mt19937_64 random(seed);
  const auto unit = [&random] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
  const int32_t nodes = int32_t{1} << scale;
  // The hubs would all sit at the low numbers: spread them over the numbering.
  std::vector<int32_t> permutation(static_cast<size_t>(nodes));
  for (int32_t v = 0; v < nodes; ++v) permutation[v] = v;
  for (int32_t v = nodes - 1; v > 0; --v) std::swap(permutation[v], permutation[random() % (v + 1)]);

  std::vector<std::pair<int32_t, int32_t>> links;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int64_t k = 0; k < int64_t{nodes} * degree; ++k) {
    int32_t from = 0;
    int32_t to = 0;
    for (int32_t bit = 0; bit < scale; ++bit) {
      const double point = unit();
      from = from << 1 | (point >= kA + kB ? 1 : 0);
      to = to << 1 | ((point >= kA && point < kA + kB) || point >= kA + kB + kC ? 1 : 0);
    }
    const int32_t a = permutation[from];
    const int32_t b = permutation[to];
    if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
    links.push_back({a, b});
  }

  // Nodes without links are dropped; the others keep their order.
  std::vector<int32_t> number(static_cast<size_t>(nodes), -1);
  for (const auto& [a, b] : links) number[a] = number[b] = 0;
  testhost::EdgeList edges;
  for (int32_t v = 0; v < nodes; ++v)
    if (number[v] == 0) number[v] = edges.node_count++;
  for (const auto& [a, b] : links) {
    edges.from.push_back(number[a]);
    edges.to.push_back(number[b]);
  }
  return edges;
}
