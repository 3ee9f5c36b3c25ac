// Seeded graphs on which a power iteration converges slowly: Watts and
// Strogatz's small worlds, whose second eigenvalue lies within a fraction of
// a percent of the first, and two sparse random blocks joined by a few
// links; and sparse random graphs, on which it converges fast. The draws use
// only the 64-bit Mersenne twister's raw output, so one seed gives one graph
// with any standard library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <utility>

#include "testhost/graph_builder.h"

namespace slow_power {

inline double unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }
inline int32_t below(std::mt19937_64& random, int32_t n) {
  return static_cast<int32_t>(random() % static_cast<uint64_t>(n));
}

// The links of n nodes in the order drawn, and which pairs they hold: from
// their from node on a directed graph, from their lower end on an undirected
// one.
class LinkSet {
 public:
  LinkSet(int32_t n, bool directed) : directed_(directed) { edges_.node_count = n; }

  bool has(int32_t a, int32_t b) const { return keys_.count(key(a, b)) > 0; }
  // Adds a, b unless a == b or the pair is held already.
  void add(int32_t a, int32_t b) {
    if (a == b || !keys_.insert(key(a, b)).second) return;
    edges_.from.push_back(a);
    edges_.to.push_back(b);
  }
  // Link k becomes a, b, in its place in the order.
  void move(size_t k, int32_t a, int32_t b) {
    keys_.erase(key(edges_.from[k], edges_.to[k]));
    keys_.insert(key(a, b));
    edges_.from[k] = a;
    edges_.to[k] = b;
  }
  size_t size() const { return edges_.from.size(); }
  const testhost::EdgeList& edges() const { return edges_; }

 private:
  uint64_t key(int32_t a, int32_t b) const {
    if (!directed_ && a > b) std::swap(a, b);
    return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
  }

  bool directed_;
  std::unordered_set<uint64_t> keys_;
  testhost::EdgeList edges_;
};

// A ring of n nodes, each linked to its k/2 next ones, then, as networkx's
// watts_strogatz_graph does it, ring distance by ring distance, each link
// from u moved with probability p to a node drawn until it is neither u nor
// linked from u already. Directed, each link runs from u onward. k is even
// and well below n.
inline testhost::EdgeList watts_strogatz(int32_t n, int32_t k, double p, uint64_t seed, bool directed) {
  std::mt19937_64 random(seed);
  LinkSet links(n, directed);
  for (int32_t j = 1; j <= k / 2; ++j)
    for (int32_t u = 0; u < n; ++u) links.add(u, (u + j) % n);
  for (size_t link = 0; link < links.size(); ++link) {
    if (unit(random) >= p) continue;
    const int32_t u = links.edges().from[link];
    int32_t w = below(random, n);
    while (w == u || links.has(u, w)) w = below(random, n);
    links.move(link, u, w);
  }
  return links.edges();
}

// m more distinct links among n nodes from `first` on, each drawn uniformly
// (a self-link or a repeat drawn again).
inline void add_random_links(LinkSet& links, int32_t first, int32_t n, size_t m, std::mt19937_64& random) {
  const size_t goal = links.size() + m;
  while (links.size() < goal) {
    const int32_t a = below(random, n);
    links.add(first + a, first + below(random, n));
  }
}

inline testhost::EdgeList random_graph(int32_t n, size_t m, uint64_t seed, bool directed) {
  std::mt19937_64 random(seed);
  LinkSet links(n, directed);
  add_random_links(links, 0, n, m, random);
  return links.edges();
}

// Two undirected random blocks of n/2 nodes and m/2 links each, nodes 0 to
// n/2 - 1 and the rest, and `joins` links between random nodes of the two.
inline testhost::EdgeList two_blocks(int32_t n, size_t m, int32_t joins, uint64_t seed) {
  std::mt19937_64 random(seed);
  const int32_t half = n / 2;
  LinkSet links(2 * half, false);
  add_random_links(links, 0, half, m / 2, random);
  add_random_links(links, half, half, m / 2, random);
  for (int32_t j = 0; j < joins; ++j) {
    const int32_t a = below(random, half);
    links.add(a, half + below(random, half));
  }
  return links.edges();
}

}  // namespace slow_power
