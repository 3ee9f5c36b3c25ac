// The graph of the small communities (at most option 251 nodes) on one
// machine: the row of a small community lists every other community its
// nodes link to, once, in ascending order, with the weights of the adjacency
// entries that lead there summed in the order of a walk of every worker's
// pages, and their number; the rows of the other communities are empty. The node workers
// gather the rows (commands 28 to 30), so a thread count gives the graph of
// any other.
#pragma once

#include <cstdint>

#include "commlib/merge/merge_small_comms.h"
#include "community/state/comm_app.h"

// The graph in the pool, from the run state's labels and community sizes
// (the sizes must count the labels). 0, 0x803fc002, 7 when the interrupt
// check stops a worker step, or 0x803fc003 when the sizes do not count the labels.
int32_t buildSmallCommunityGraph(CommApp* app, HostPool* pool, SmallCommunityGraph* graph);
