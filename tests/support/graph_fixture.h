// Graph tests: a settings record on a stand-in pool, graphs built from edge
// lists through the stand-in host's builder, and the sample graph.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "testhost/graph_builder.h"
#include "tests/support/container_fixture.h"
#include "tests/support/sample_data.h"

// Doubles compared bit for bit, so that the missing value and -0.0 are told apart.
inline uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

class GraphTest : public PoolSettingsTest {
 protected:
  using Links = std::vector<std::pair<int32_t, int32_t>>;

  // Builds the graph or fails the test; n below the largest index + 1 is raised by the links.
  testhost::GraphHandle build(int32_t n, const Links& links, std::vector<testhost::BuildCode> codes = {}) {
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edge_list(n, links), codes, &status));
    EXPECT_EQ(status, kStatusOk);
    EXPECT_NE(graph, nullptr);
    return graph;
  }

  // Indexes of the other ends of a node's adjacency, in adjacency order.
  static std::vector<int32_t> neighbours(const Graph* graph, int32_t node) {
    std::vector<int32_t> out;
    const GraphNode* v = Graph_GetNode(graph, node);
    for (int32_t i = 0; i < GraphNode_LinkCount(v); ++i) out.push_back(GraphLink_OtherEnd(GraphNode_GetLink(v, i), v)->index);
    return out;
  }

  // An edge list of n nodes with the links, and their weights when given.
  static testhost::EdgeList edge_list(int32_t n, const Links& links, std::vector<double> weights = {}) {
    testhost::EdgeList edges;
    edges.node_count = n;
    for (const auto& [from, to] : links) {
      edges.from.push_back(from);
      edges.to.push_back(to);
    }
    edges.weights = std::move(weights);
    return edges;
  }

  // n nodes on a ring (so the undirected graph is connected) plus extra random
  // links, weights in [0.5, 4.5) with fractions so sums depend on their order.
  static testhost::EdgeList random_edges(int32_t n, int32_t extra, uint32_t seed, bool ring = true) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> node(0, n - 1);
    std::uniform_real_distribution<double> weight(0.5, 4.5);
    testhost::EdgeList edges;
    edges.node_count = n;
    auto add = [&](int32_t a, int32_t b) {
      edges.from.push_back(a);
      edges.to.push_back(b);
      edges.weights.push_back(weight(rng));
    };
    if (ring)
      for (int32_t i = 0; i < n; ++i) add(i, (i + 1) % n);
    for (int32_t i = 0; i < extra; ++i) {
      const int32_t a = node(rng), b = node(rng);
      if (a != b) add(a, b);
    }
    return edges;
  }

  // Every link, then every link again from its other end.
  static testhost::EdgeList both_directions(const testhost::EdgeList& edges) {
    testhost::EdgeList both = edges;
    both.from.insert(both.from.end(), edges.to.begin(), edges.to.end());
    both.to.insert(both.to.end(), edges.from.begin(), edges.from.end());
    both.weights.insert(both.weights.end(), edges.weights.begin(), edges.weights.end());
    return both;
  }

  // Node v labelled v mod kinds.
  static std::vector<int32_t> node_mod_labels(int32_t n, int32_t kinds) {
    std::vector<int32_t> labels(static_cast<size_t>(n));
    for (int32_t v = 0; v < n; ++v) labels[v] = v % kinds;
    return labels;
  }

  // Zachary's karate club, the sample graph.
  static testhost::EdgeList karate_edges() {
    testhost::EdgeList edges;
    std::string error;
    EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
    return edges;
  }
};
