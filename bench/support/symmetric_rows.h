// One graph for a grid run and a single-machine run alike: every link in
// both directions, isolated nodes dropped and the rest numbered 0 to n-1 in
// their old order, links ordered by from node (as the single machine's link
// table lists them), and the captains' row files cut from that order at
// from-node boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/random_links.h"

struct SymmetricLinks {
  int32_t nodes = 0;
  std::vector<int32_t> from;  // sorted, each undirected link twice
  std::vector<int32_t> to;
};

SymmetricLinks symmetric_links(const RandomLinks& links, int32_t node_count);

// Writes DIRECTORY/rows0.txt to rows(C-1).txt: "from to" per line, labels
// the zero-padded node numbers (label_digits wide), each captain's rows a
// stretch of whole from nodes holding about 1/C of the rows. False when a
// file cannot be written.
bool write_captain_rows(const SymmetricLinks& links, int32_t captains, int32_t label_digits,
                        const std::string& directory);
