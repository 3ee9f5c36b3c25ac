/*
 * Draws a fixed number of candidate links from one seeded generator and keeps those that join two
 * different nodes not yet linked. Bad arguments give an empty result, and dropped candidates are
 * not replaced, so fewer links than drawn may come back.
 */
#include "bench/support/kronecker_links.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kA = 0.57;
constexpr double kB = 0.19;
constexpr double kC = 0.19;

}  // namespace

RandomLinks make_kronecker_links(int32_t scale, int32_t degree, bool directed, uint64_t seed, int32_t max_weight) {
  RandomLinks d;
  if (scale < 1 || scale > 30 || degree < 1) return d;
  const int64_t nodes = int64_t{1} << scale;
  const int64_t drawn = nodes * degree;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int32_t> weight(1, std::max(max_weight, 1));
  std::vector<int32_t> permutation(static_cast<size_t>(nodes));
  std::iota(permutation.begin(), permutation.end(), 0);
  std::shuffle(permutation.begin(), permutation.end(), random);

  std::unordered_set<uint64_t> seen;
  seen.reserve(static_cast<size_t>(drawn));
  for (int64_t k = 0; k < drawn; ++k) {
    int64_t from = 0;
    int64_t to = 0;
    for (int32_t bit = 0; bit < scale; ++bit) {
      const double point = unit(random);
      from <<= 1;
      to <<= 1;
      // Below 0.57 neither end gains a 1 bit, up to 0.76 only to, up to 0.95 only from, above that
      // both. With scale 2, points 0.60 and 0.97 give from 1 and to 3.
      if (point < kA + kB) {
        if (point > kA) ++to;
      } else {
        ++from;
        if (point > kA + kB + kC) ++to;
      }
    }
    const int32_t a = permutation[static_cast<size_t>(from)];
    const int32_t b = permutation[static_cast<size_t>(to)];
    if (a == b) continue;
    // Only undirected ends are sorted, so 3 to 5 and 5 to 3 both stay when directed.
    const uint32_t low = static_cast<uint32_t>(directed ? a : std::min(a, b));
    const uint32_t high = static_cast<uint32_t>(directed ? b : std::max(a, b));
    if (!seen.insert(uint64_t{low} << 32 | high).second) continue;
    d.from.push_back(a);
    d.to.push_back(b);
    if (max_weight > 0) d.weight.push_back(weight(random));
  }
  return d;
}
