// Random graphs for property tests of anything that must read a graph
// exactly as its accessors do: every graph type, self-links, repeated pairs
// (kept as parallel links when the graph allows them, else skipped), link
// weights with ties and zeros, second weights and serials.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "testhost/graph_builder.h"

struct RandomGraphShape {
  int32_t type;
  bool parallel;  // build option 6
  int32_t nodes;
  int32_t links;
  uint32_t seed;
};

// The links of a shape: about one in twelve a self-link and one in eight a
// repeat of an earlier pair (either way round); weights from a small set
// (ties), zero among them. None is missing: Dijkstra refuses those.
inline testhost::EdgeList random_links(const RandomGraphShape& shape) {
  std::mt19937 rng(shape.seed);
  std::uniform_int_distribution<int32_t> node(0, shape.nodes - 1);
  std::uniform_int_distribution<int32_t> pick(0, 23);
  const double weights[] = {0.0, 0.5, 1.0, 1.0, 2.0, 2.0, 3.0, 4.5};
  std::uniform_int_distribution<int32_t> weight(0, 7);
  testhost::EdgeList edges;
  edges.node_count = shape.nodes;
  for (int32_t i = 0; i < shape.links; ++i) {
    int32_t a = node(rng), b = node(rng);
    const int32_t kind = pick(rng);
    if (kind < 2) b = a;
    if (kind >= 2 && kind < 5 && i > 0) {
      const auto earlier = std::uniform_int_distribution<size_t>(0, edges.from.size() - 1)(rng);
      a = edges.from[earlier];
      b = edges.to[earlier];
      if (kind == 4) std::swap(a, b);
    }
    edges.from.push_back(a);
    edges.to.push_back(b);
    edges.weights.push_back(weights[weight(rng)]);
  }
  return edges;
}

// Built link by link as a host builds it, for every search (codes 20, 21,
// 24), with serials and second weights (attribute 61: the first plus one,
// except 0.5 where the first is 2, so the two order paths differently).
inline testhost::GraphHandle random_graph(GraphExtSettings* settings, const RandomGraphShape& shape,
                                          int32_t* status) {
  const testhost::EdgeList edges = random_links(shape);
  testhost::GraphHandle graph(testhost::build_graph(
      settings, edges,
      {{kBuildGraphType, shape.type}, {kBuildParallelLinks, shape.parallel ? 1 : 0}, {kBuildShortestPath, 1},
       {kBuildReach, 1}, {kBuildSummary, 1}, {kLinkAttrWeight2, 1}, {kLinkAttrSerial, 1}},
      status));
  if (!graph) return graph;
  for (ListNode* entry = List_Next(Graph_LinkList(graph.get())); entry != nullptr; entry = List_Next(entry)) {
    auto* link = static_cast<GraphLink*>(List_Data(entry));
    const double first = GraphLink_Weight(link, graph.get());
    GraphLink_SetWeight2(link, graph.get(), first == 2.0 ? 0.5 : first + 1.0);
  }
  return graph;
}

// The shapes the property tests walk: each type, with and without parallel links.
inline std::vector<RandomGraphShape> random_graph_shapes(int32_t nodes, int32_t links, uint32_t seed) {
  std::vector<RandomGraphShape> shapes;
  for (int32_t type : {kGraphUndirected, kGraphDirected, kGraphDirectedBoth})
    for (bool parallel : {false, true}) shapes.push_back({type, parallel, nodes, links, static_cast<uint32_t>(seed + 17u * shapes.size())});
  return shapes;
}
