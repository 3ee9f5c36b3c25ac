// Links of a Kronecker graph as gapbs generates them (Graph500 scheme), so
// that the benchmarks measure the skewed degrees of real networks.
#pragma once

#include <cstdint>

#include "bench/support/random_links.h"

// 2^scale nodes and degree × 2^scale drawn links: each link picks its ends
// bit by bit from the quadrant probabilities 0.57, 0.19, 0.19 and 0.05, then
// every node index is put through one random permutation. Self-links and
// repeats (of the unordered pair when undirected) are dropped, the first
// kept, in drawing order. With max_weight above 0 each kept link weighs an
// integer from 1 to max_weight. A seed gives one graph.
RandomLinks make_kronecker_links(int32_t scale, int32_t degree, bool directed, uint64_t seed, int32_t max_weight);
