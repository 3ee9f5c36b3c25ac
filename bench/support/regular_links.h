// Links of a random regular graph: every node with the same degree, so that
// the graph's top eigenvalue is the degree and its eigenvector gives every
// node the same score, at whatever scale the links are weighted.
#pragma once

#include <cstdint>

#include "bench/support/random_links.h"

// node_count · degree / 2 distinct links without self-links, each node at
// `degree` of them, drawn by pairing node_count · degree link ends in a
// random order and drawing again until no pair repeats or closes on itself.
// A seed gives one graph; an odd node_count · degree, or a degree of
// node_count or more, gives none.
RandomLinks make_regular_links(int32_t node_count, int32_t degree, uint64_t seed);
