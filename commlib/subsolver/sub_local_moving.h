// Local moving of a sub-solve over the level's in-memory adjacency: every
// link counts (there are no light links), nothing is timed, polled or sent.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Sweeps until the relative gain of a sweep has twice fallen below option
// 340, moving each node to the neighbouring community of the best gain per
// unit of that community's total degree; from the third pass on, with option
// 240 set, no move makes a community of more than 100 x option 240 members.
// Keeps the community records and Q up to date; sets the start modularity
// and the improved flag.
void SubSolver_LocalMoving(CommApp* app);
