// Worker commands 17 and 18: the components of each worker's node range
// over the links inside communities, and the links of that kind that cross
// to another worker's range, for the split after the refinement.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Numbers the components of the worker's range from 0 into the run state's
// component array at the nodes' numbers and sets the worker's component
// count and its counts of links to other communities, workers and
// processes. 0, or 0x803fc002 when its scratch cannot be had.
int32_t unionLocalComponents(CommWorker* worker);
// Writes a pair (own component, other component) for each same-community
// entry to another worker's node, from the worker's pair start on. Returns 0.
int32_t collectCrossLinks(CommWorker* worker);
