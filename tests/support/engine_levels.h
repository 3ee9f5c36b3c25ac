// What the end-to-end tests of algorithm 12 compare: a level's labels, the
// hash that names a partition in the committed reference, the weighted
// karate club the reference was computed on, and Les Miserables.
#pragma once

#include <cstdint>
#include <vector>

#include "community/comm_solution.h"
#include "testhost/graph_builder.h"
#include "tests/reference/betweenness_expected.h"
#include "tests/reference/engine_node_weight_expected.h"

// FNV-1a over the labels' bytes, low byte first.
inline uint64_t label_hash(const std::vector<int32_t>& labels) {
  uint64_t hash = 14695981039346656037ull;
  for (int32_t label : labels) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (static_cast<uint32_t>(label) >> shift) & 0xffu;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

inline std::vector<int32_t> level_labels(const CommSolution& solution, int32_t level) {
  return std::vector<int32_t>(solution.community_numbers[level], solution.community_numbers[level] + solution.nodes);
}

// The links of a committed reference.
inline testhost::EdgeList reference_links(int32_t nodes, const std::vector<int32_t>& from,
                                          const std::vector<int32_t>& to, const std::vector<double>& weights) {
  testhost::EdgeList edges;
  edges.node_count = nodes;
  edges.from = from;
  edges.to = to;
  edges.weights = weights;
  return edges;
}

inline testhost::EdgeList karate_weighted() {
  return reference_links(kKarateWeightedNodes, kKarateWeightedFrom, kKarateWeightedTo, kKarateWeightedWeights);
}

inline testhost::EdgeList les_miserables() {
  return reference_links(kLesMiserablesNodes, kLesMiserablesFrom, kLesMiserablesTo, kLesMiserablesWeights);
}
