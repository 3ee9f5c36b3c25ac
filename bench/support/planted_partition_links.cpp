/*
 * Draws node pairs from one seeded generator until enough distinct links are kept, steering a
 * share of them into the first node's block. Arguments out of range, or a link count above half
 * the node pairs, give an empty result: 10 nodes have 45 pairs and allow 22 links.
 */
#include "bench/support/planted_partition_links.h"

#include <algorithm>
#include <random>
#include <unordered_set>

RandomLinks make_planted_partition_links(int32_t node_count, int64_t link_count, int32_t block_nodes,
                                         double inner_share, uint64_t seed) {
  RandomLinks links;
  if (node_count < 2 || block_nodes < 2 || link_count < 0) return links;
  // Far fewer links than node pairs: the draws end.
  const int64_t pairs = int64_t{node_count} * (node_count - 1) / 2;
  if (link_count > pairs / 2) return links;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int32_t> any_node(0, node_count - 1);
  std::unordered_set<uint64_t> seen;
  seen.reserve(static_cast<size_t>(link_count));
  links.from.reserve(static_cast<size_t>(link_count));
  links.to.reserve(static_cast<size_t>(link_count));
  while (static_cast<int64_t>(links.from.size()) < link_count) {
    const int32_t a = any_node(random);
    int32_t b = any_node(random);
    if (unit(random) < inner_share) {
      // Integer division finds the block's first node. With 23 nodes in blocks of 10, node 21
      // gives first 20 and size 3, and a draw of 0.7 picks node 22. Links that skip this branch
      // may still land inside the block.
      const int32_t first = a / block_nodes * block_nodes;
      const int32_t size = std::min(block_nodes, node_count - first);
      b = first + static_cast<int32_t>(unit(random) * size);
    }
    if (a == b) continue;
    const uint64_t low = static_cast<uint32_t>(std::min(a, b));
    const uint64_t high = static_cast<uint32_t>(std::max(a, b));
    if (!seen.insert(low << 32 | high).second) continue;
    links.from.push_back(a);
    links.to.push_back(b);
  }
  return links;
}
