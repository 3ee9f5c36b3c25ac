// The community sizes by counting: command 9 counts the nodes of each label
// with atomic adds, and command 10 hands the counts over to the community
// sizes, zeroing the counters for the next count, each on its worker's chunk.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"
#include "community/state/comm_app.h"

// Command 9, node chunk: one more at the counter of every node's label.
int32_t computeCommNNodes(CommWorker* worker);
// Command 33, node chunk of a single machine's loop (where every node is
// local): each node takes the label it chose in the label update, then counts
// as command 9 does.
int32_t gatherAndCountLabels(CommWorker* worker);
// Command 10, label chunk: size(l) = the counter of l, truncated to 32 bits;
// the counter is 0 again.
int32_t copyCommNNodes(CommWorker* worker);

// Command 9 over fresh chunks of the node count: the counters hold the node
// count of every label. 0, 7 or the first worker's failure.
int32_t computeCommunityCounts(CommApp* app);
// Command 33 over fresh chunks of the node count: the labels chosen in the
// update are the labels, and the counters hold their node counts.
int32_t gatherAndCountCommunities(CommApp* app);
// Command 10 over fresh chunks: the sizes hold the counts, the counters are 0.
int32_t handOverCommunityCounts(CommApp* app);
// Both: the sizes hold the node count of every label, the counters are 0.
int32_t countCommunityNodes(CommApp* app);
