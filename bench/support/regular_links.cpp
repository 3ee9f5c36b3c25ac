/*
 * Lists every node once per link end, shuffles the list and joins neighbours in it, starting over
 * with a new shuffle whenever a pair is a self-link or a repeat.
 */
#include "bench/support/regular_links.h"

#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

RandomLinks make_regular_links(int32_t node_count, int32_t degree, uint64_t seed) {
  RandomLinks links;
  const int64_t ends = int64_t{node_count} * degree;
  if (node_count < 1 || degree < 1 || degree >= node_count || ends % 2 != 0) return links;
  std::vector<int32_t> stubs(static_cast<size_t>(ends));
  // With degree 3 the list starts 0, 0, 0, 1, 1, 1.
  for (int64_t k = 0; k < ends; ++k) stubs[static_cast<size_t>(k)] = static_cast<int32_t>(k / degree);
  std::mt19937_64 random(seed);
  std::unordered_set<uint64_t> seen;
  for (;;) {
    std::shuffle(stubs.begin(), stubs.end(), random);
    seen.clear();
    links.from.clear();
    links.to.clear();
    bool simple = true;
    for (int64_t k = 0; k < ends && simple; k += 2) {
      const int32_t a = stubs[static_cast<size_t>(k)];
      const int32_t b = stubs[static_cast<size_t>(k + 1)];
      const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
      // A failing pair is still appended below, but it ends the pass and the next one clears the
      // lists. The generator runs on, so each pass sees a new order.
      simple = a != b && seen.insert(key).second;
      links.from.push_back(a);
      links.to.push_back(b);
    }
    if (simple) return links;
  }
}
