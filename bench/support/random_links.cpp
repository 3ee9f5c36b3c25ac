/*
 * Draws node pairs from one seeded generator, rejecting self-links and repeats until the asked
 * number is kept, and can cache the result by its four arguments. A count that is negative or
 * above the number of node pairs gives an empty result.
 */
#include "bench/support/random_links.h"

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <unordered_set>

RandomLinks make_random_links(int32_t node_count, int32_t link_count, uint64_t seed, int32_t max_weight) {
  RandomLinks d;
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int32_t> node(0, node_count - 1);
  std::uniform_int_distribution<int32_t> weight(1, std::max(max_weight, 1));
  // More links than node pairs would never finish.
  const int64_t pairs = static_cast<int64_t>(node_count) * (node_count - 1) / 2;
  if (node_count < 2 || link_count < 0 || link_count > pairs) return d;
  std::unordered_set<uint64_t> seen;
  seen.reserve(2 * static_cast<size_t>(link_count));
  while (static_cast<int32_t>(d.from.size()) < link_count) {
    const int32_t a = node(random);
    const int32_t b = node(random);
    if (a == b) continue;
    // The smaller node fills the upper half, so 3-5 and 5-3 share a key; the link itself keeps its
    // drawn direction.
    const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
    if (!seen.insert(key).second) continue;
    d.from.push_back(a);
    d.to.push_back(b);
    // Weights come from the same generator as the ends, so asking for them changes the links that
    // follow.
    if (max_weight > 0) d.weight.push_back(weight(random));
  }
  return d;
}

const RandomLinks& kept_random_links(int32_t node_count, int32_t link_count, uint64_t seed, int32_t max_weight) {
  // Map entries do not move when others are added, so references returned earlier stay valid.
  static std::map<std::tuple<int32_t, int32_t, uint64_t, int32_t>, RandomLinks> kept;
  const auto key = std::make_tuple(node_count, link_count, seed, max_weight);
  auto found = kept.find(key);
  if (found == kept.end()) {
    found = kept.emplace(key, make_random_links(node_count, link_count, seed, max_weight)).first;
  }
  return found->second;
}
