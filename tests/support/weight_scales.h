// What the checks that a partition does not depend on the scale of the link
// weights share: the factors, every weight multiplied by one, the common
// weights across the accepted range, and the small graphs they run on.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "bench/support/planted_partition_links.h"
#include "testhost/graph_builder.h"

// From far below the weights a host is likely to hand in to far above.
inline constexpr std::initializer_list<double> kWeightScales = {1e-11, 1e-9, 1e-6, 1e-3, 1e9, 1e20};

// A weight every link may share, from near the smallest accepted magnitude
// (1e-12) to near the largest (1.3407807929943e154).
inline constexpr std::initializer_list<double> kCommonWeights = {1e-11, 1e-6, 1.0, 1e100, 1e150, 1.3e154};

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

// Two triangles joined by the link 2-3.
inline testhost::EdgeList two_triangles_and_a_bridge() {
  testhost::EdgeList edges;
  edges.node_count = 6;
  edges.from = {0, 1, 0, 3, 4, 3, 2};
  edges.to = {1, 2, 2, 4, 5, 5, 3};
  return edges;
}

// Node 0 linked to each of nodes 1 to 7.
inline testhost::EdgeList star_of_seven() {
  testhost::EdgeList edges;
  edges.node_count = 8;
  for (int32_t leaf = 1; leaf <= 7; ++leaf) {
    edges.from.push_back(0);
    edges.to.push_back(leaf);
  }
  return edges;
}
