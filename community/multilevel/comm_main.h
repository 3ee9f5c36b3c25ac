// Multi-level modularity optimisation (algorithm 10) over every resolution
// of the run: passes of local moving, component split and aggregation, one
// level of the solution per resolution.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Solves the problem that commSolve set up in the run state, largest
// resolution first, each resolution going on from the communities the one
// before left. The solution's levels count grows as each level is written.
// When a resolution's stored communities are not the current problem's nodes
// (pass limit, or a first pass that moved nodes without gain) and another
// resolution or option 247's community links follow, they are aggregated
// once more. Every pool of the call and both run states' memory are gone on
// return. 0, 7 (interrupted; levels written so far stay), 0x803fc002,
// 0x803fc003 (a pass limit below 1, or community links beyond int32), or a
// step's failing code.
int32_t commMain(CommApp* app, CommSolution* solution);
