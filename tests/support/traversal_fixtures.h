// The small graphs the traversal tests share, and build codes that declare
// every traversal's Init flag and work attributes on any graph type.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "testhost/graph_builder.h"

struct TraversalFixture {
  const char* name;
  int32_t node_count;
  std::vector<std::pair<int32_t, int32_t>> links;  // in insertion order: link k is the k-th
};

// path 0-1-2; triangle; a self-link at the source; two parallel links (the
// newer listed first at both ends); a link to a node finished earlier;
// the path with its links reversed (only in-links lead away from node 0).
inline const TraversalFixture kPath{"path", 3, {{0, 1}, {1, 2}}};
inline const TraversalFixture kTriangle{"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}};
inline const TraversalFixture kSelfLink{"self-link", 2, {{0, 0}, {0, 1}}};
inline const TraversalFixture kParallel{"parallel", 2, {{0, 1}, {0, 1}}};
inline const TraversalFixture kFinished{"finished", 3, {{0, 1}, {0, 2}, {2, 1}}};
inline const TraversalFixture kBackward{"backward", 3, {{1, 0}, {2, 1}}};

// Type, parallel links allowed, and the requests that declare the flags of
// the breadth-first (21), depth-first (23), undirected depth-first (27) and
// shortest-path (20) searches with node attribute 101 and link attribute 121.
inline std::vector<testhost::BuildCode> traversal_codes(int32_t type) {
  return {{kBuildGraphType, type},
          {kBuildParallelLinks, 1},
          {kBuildReach, 1},
          {kBuildBiconnected, 1},
          {kBuildUndirectedConnectivity, 1},
          {kBuildShortestPath, 1}};
}
