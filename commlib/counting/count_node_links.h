// Command 12: every worker reads every link and counts the list entries at
// its own share of the nodes, so no two workers write one counter (a hub's
// counter would otherwise be fought over by every worker's adds).
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Undirected: one entry at each end; directed: one at the from node, none
// for a link whose from is negative (a link the input drops). A node number
// outside this process's nodes gives 0x803fc003 and touches no counter.
int32_t countNodeLinks(CommWorker* worker);
