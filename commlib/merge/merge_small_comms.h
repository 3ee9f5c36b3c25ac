// The merge of small communities: a label propagation over the graph of
// communities in which every community with a non-empty row (a small one
// linked to others) joins the candidate of the best score, its summed link
// weight less (its size x resolution) x the candidate's size as the merge
// sees it. A community of more than 2 nodes whose best is negative stays;
// ties within 1e-6 of the mean magnitude of the entries its row sums (and
// the score floor, -1e8 of them) are drawn from a generator restarted at
// 1234 in every pass. Passes run until few communities change, the changes grow,
// or 100 passes; then the surviving targets are numbered densely in their old order
// and every node takes the number of its community's target (looked up once).
#pragma once

#include <algorithm>
#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "host/sync.h"

// Compressed rows over all communities: the row of community g holds the
// other communities its nodes link to, each once, with the summed weight and
// the number of adjacency entries summed.
struct SmallCommunityGraph {
  const int32_t* row_starts;  // community count + 1
  const int32_t* neighbours;
  const double* weights;
  const double* entries;      // whole numbers, travelling with the weights
  int32_t longest_row;
};

// Gives every row still marked -1 the start of the row after it (so it is
// empty), from the last community down; the length of the longest row.
inline int32_t closeEmptyRows(int32_t* row_starts, int32_t count) {
  int32_t longest = 0;
  for (int32_t g = count - 1; g >= 0; --g) {
    if (row_starts[g] < 0) row_starts[g] = row_starts[g + 1];
    longest = std::max(longest, row_starts[g + 1] - row_starts[g]);
  }
  return longest;
}

// The community count, sizes and node labels are read and rewritten in place;
// the sizes follow the merge's own accounting (not the new communities'
// sizes: the caller recounts). The pool (the caller's) gives the merge's
// long-lived arrays. 0, or 0x803fc002 with the count and labels unchanged.
int32_t mergeSmallComms(CommEngineInterface* record, int32_t role, int32_t debug_level, HostJournal* journal,
                        HostPool* pool, double resolution, int32_t nodes, int32_t* community_count,
                        const SmallCommunityGraph& graph, int32_t* sizes, int32_t* labels);
