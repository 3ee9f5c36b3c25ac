// Commands 22 and 24: every worker walks the pages of all workers and sums,
// for the node records whose community belongs to its hash partition, the
// link weight towards every other community into its own tree: command 22
// every pair of different communities (directed input), command 24 only
// pairs whose second community is the greater (undirected input, where each
// link is listed at both ends). Command 23 sums the same way the pairs a
// captain received from the others.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// A pair of communities as the captains send it to the one that sums it.
struct CommLinkRecord {
  int32_t first;
  int32_t second;
  double weight;
};
static_assert(sizeof(CommLinkRecord) == 16);

// The worker's tree entries count its pairs. 0, or 0x803fc002 when a tree
// entry cannot be had (the entries inserted so far stay in the tree).
int32_t collectCommLinks(CommWorker* worker);
int32_t collectCommLinksOnce(CommWorker* worker);
// Over the run state's received pairs; a pair inside one community is skipped.
int32_t collectShuffledCommLinks(CommWorker* worker);
