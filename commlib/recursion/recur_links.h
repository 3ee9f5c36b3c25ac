// Worker commands 15 and 16: the links inside large communities, gathered
// from each node worker's adjacency pages in two passes (count, then fill
// at the offsets the counts give), so every worker writes without locks.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Counts the entries of the worker's pages whose two ends lie in the same
// large community into the refinement's per-worker link count. Returns 0.
int32_t countRecurLinks(CommWorker* worker);
// Writes those entries (both ends and the weight) from the worker's first
// slot on, in the same order, and counts them per community. Returns 0.
int32_t collectRecurLinks(CommWorker* worker);
