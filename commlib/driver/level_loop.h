// The levels of a run on one machine, one per resolution in the given order:
// label propagation from singletons with the same generators at every level,
// the component split and modularity, the second phase when propagation
// left its flag, the split and modularity again, the level into the caller's
// solution, and on request its overlap rows and the links between its
// communities; with a size limit, the refinement before the level is stored.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// The state holds the links, pages, labels, sizes and counters of the input.
// 0 after the last level, the solution's status 0 after each level stored;
// 7 interrupted; else the failing step's code. With a community size limit
// (option 240 above 0) every level refines its communities above it.
int32_t runLevels(CommApp* app, CommSolution* solution, void* context);
