// The community sizes by counting: command 9 counts the nodes of each label
// with atomic adds, command 10 copies the counts into the community sizes and
// command 11 zeroes them again, each on its worker's chunk.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"
#include "community/state/comm_app.h"

// Command 9, node chunk: one more at the counter of every node's label.
int32_t computeCommNNodes(CommWorker* worker);
// Command 10, label chunk: size(l) = the counter of l, truncated to 32 bits.
int32_t copyCommNNodes(CommWorker* worker);
// Command 11, label chunk: the counters back to 0.
int32_t resetCommNNodes(CommWorker* worker);

// Commands 9 and 10, each over fresh chunks of the node count: the sizes hold
// the node count of every label. 0, 7 or the first worker's failure.
int32_t countCommunityNodes(CommApp* app);
// Command 11 over fresh chunks: the counters are 0 again.
int32_t resetCommunityCounters(CommApp* app);
