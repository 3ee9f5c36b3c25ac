// Graph tests: a settings record on a stand-in pool, graphs built from edge
// lists through the stand-in host's builder, and the sample graph.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "testhost/graph_builder.h"
#include "tests/support/container_fixture.h"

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

  static std::string sample_path(const char* name) {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/data/" + name;
  }

  // Zachary's karate club, the sample graph.
  static testhost::EdgeList karate_edges() {
    testhost::EdgeList edges;
    std::string error;
    EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
    return edges;
  }
};
