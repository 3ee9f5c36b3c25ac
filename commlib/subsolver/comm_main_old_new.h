// The multi-level loop of a sub-solve, in memory: passes of local moving,
// component split and aggregation, one level of the solution per resolution.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Solves the level that buildAdjacency set up in the state into the
// solution's level pool (which must exist). Every pool of the call and the
// memory of both run states are gone on return. 0, 0x803fc002, or
// 0x803fc003 for a pass limit below 1; a failure prints its text at level 0.
int32_t commMainOld_new(CommApp* app, CommSolution* solution);
