// Links of a planted partition: nodes in consecutive blocks, most links
// inside a block, the rest anywhere, so that the benchmarks measure graphs
// whose communities are known and of even size.
#pragma once

#include <cstdint>

#include "bench/support/random_links.h"

// link_count distinct links on node_count nodes in blocks of block_nodes
// (the last block may be smaller): each link picks a node, then with
// probability inner_share a partner in the node's block, else any node.
// Self-links and repeats of an unordered pair are drawn again. A seed gives one graph.
RandomLinks make_planted_partition_links(int32_t node_count, int64_t link_count, int32_t block_nodes,
                                         double inner_share, uint64_t seed);
