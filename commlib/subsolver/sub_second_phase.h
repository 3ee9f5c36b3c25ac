// Aggregation of a sub-solve's level in memory: the communities in use
// become the nodes of the next level, with their total degree, member count
// and internal weight; the total weight M stays the sub-problem's.
#pragma once

#include <cstdint>

#include "community/multilevel/next_level.h"
#include "community/state/comm_app.h"

// Builds the next level into `next` (emptied first), each node its own
// community, then frees the current level's run pool and the record's pool;
// the caller swaps the two states. 0, or 0x803fc002.
int32_t SubSolver_SecondPhase(CommApp* current, NextLevelRecord* record, CommApp* next);
