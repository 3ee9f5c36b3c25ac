// Command 12: every worker counts the list entries of the links of its chunk
// at their nodes, by atomic adds to the per-node counters.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Undirected: one entry at each end; directed: one at the from node, none
// for a link whose from is negative (a link the input drops). A node number
// outside this process's nodes gives 0x803fc003 before its counter is touched.
int32_t countNodeLinks(CommWorker* worker);
