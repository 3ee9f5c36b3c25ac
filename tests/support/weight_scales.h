// What the checks that a partition does not depend on the scale of the link
// weights share: the factors, every weight multiplied by one, and a small
// planted partition beside karate.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "bench/support/planted_partition_links.h"
#include "testhost/graph_builder.h"

// From far below the weights a host is likely to hand in to far above.
inline constexpr std::initializer_list<double> kWeightScales = {1e-11, 1e-9, 1e-6, 1e-3, 1e9, 1e20};

// Every weight multiplied by scale; links without weights weigh scale.
inline testhost::EdgeList scaled_weights(testhost::EdgeList edges, double scale) {
  if (edges.weights.empty()) edges.weights.assign(edges.from.size(), 1.0);
  for (double& w : edges.weights) w *= scale;
  return edges;
}

// 400 nodes in blocks of 20, 3,200 links, four in five inside a block.
inline testhost::EdgeList small_planted_partition() {
  const RandomLinks links = make_planted_partition_links(400, 3200, 20, 0.8, 20261217);
  testhost::EdgeList edges;
  edges.node_count = 400;
  edges.from = links.from;
  edges.to = links.to;
  return edges;
}
