// Community aggregation: the next problem of the multi-level optimisation
// has one node per community in use, one link per pair of communities joined
// by a link (summed weight) and, per node, its community's total degree,
// member count and internal weight. The total weight M stays the input
// problem's at every level.
#pragma once

#include <cstdint>

#include "community/multilevel/next_level.h"
#include "community/state/comm_app.h"

// Builds the next problem into `next` (emptied first) and frees the current
// problem's pools and the record's pool; the caller then swaps the two.
// Without the top-level flag everything happens in memory. With it, the
// community records and the aggregated links pass through two temporary
// paged files, so that the current problem's memory is gone before the next
// one is filled; both files are deleted on every exit.
// 0, 7 (interrupted while building the adjacency), 0x803fc002, 0x803fc003
// (no file object, or a page too small for a record), or the code of a
// failing host file call, buildNewLinks, initApp, populateNodeData or
// removeSmallWeightLinks.
int32_t secondPhase(CommApp* current, NextLevelRecord* record, CommApp* next);
