// Distinct random links without self-links, in random order, so that every
// library a benchmark compares holds exactly the same graph.
#pragma once

#include <cstdint>
#include <vector>

struct RandomLinks {
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  std::vector<double> weight;  // empty unless weights were asked for
};

// link_count links on node_count nodes from the given seed; with max_weight
// above 0 each link also draws an integer weight from 1 to max_weight, right
// after its ends, so a seed gives one graph per weight setting.
RandomLinks make_random_links(int32_t node_count, int32_t link_count, uint64_t seed, int32_t max_weight);

// The same links, made on the first call with these arguments and kept for
// the process, so that our runs and the reference's share one copy.
const RandomLinks& kept_random_links(int32_t node_count, int32_t link_count, uint64_t seed, int32_t max_weight);
