// The input's list fill, shared out by node range: every worker walks the
// same stretch of links in link order and appends those that end at a node
// of its own range, so each list keeps link order whatever the thread count.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Links chunk_start to chunk_start + chunk_length - 1 (the same for every
// worker): undirected links append at both ends, directed ones at their from
// node (none when it is negative); each adds its weight, in the run's unit,
// to the node's weight.
int32_t fillNodeLists(CommWorker* worker);
