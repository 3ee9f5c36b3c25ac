// Small graphs for the refinement of large communities, with every link
// listed both ways as a grid's input lists it.
#pragma once

#include <utility>
#include <vector>

#include "testhost/graph_builder.h"

using LinkPairs = std::vector<std::pair<int32_t, int32_t>>;

// Two triangles joined by a link (nodes 0 to 5) and a pair (6, 7).
inline const LinkPairs kTrianglesAndPair = {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {2, 3}, {6, 7}};

// t triangles in a ring, each joined to the next by one link.
inline LinkPairs triangle_ring(int32_t t) {
  LinkPairs ring;
  for (int32_t i = 0; i < t; ++i) {
    const int32_t a = 3 * i;
    ring.insert(ring.end(), {{a, a + 1}, {a + 1, a + 2}, {a, a + 2}, {a + 2, (a + 3) % (3 * t)}});
  }
  return ring;
}

// Both directions of every link, weights 1 to 3 by the ends.
inline testhost::EdgeList both_ways(int32_t n, const LinkPairs& links) {
  testhost::EdgeList edges;
  edges.node_count = n;
  for (auto [u, v] : links)
    for (auto [a, b] : {std::pair{u, v}, std::pair{v, u}}) {
      edges.from.push_back(a);
      edges.to.push_back(b);
      edges.weights.push_back(1.0 + (a + b) % 3);
    }
  return edges;
}
