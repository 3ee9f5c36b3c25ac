// Each level of an engine run into the caller's community solution.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// The per-level arrays of the solution from its level-array pool, zero-filled;
// sets nodes, clears the community-link word, copies the resolutions and
// leaves levels at 0 until a level is stored. 0 or 0x803fc002.
int32_t allocSolutionLevels(CommSolution* solution, int32_t nodes, int32_t levels, const double* resolutions);

// Stores the run state's level (its level index) into the solution: count,
// modularity, and copies of the labels and community sizes. The level
// arrays are made at level 0. `levels` counts the levels stored. 0 or
// 0x803fc002 (a missing pool or block; the levels stored before stay).
// The general also sends the level to the client and the captain keeps its
// own nodes' numbers (grid_level_store.h); the client has its own receiver.
int32_t saveLevelSolution(CommEngineInterface* record, int32_t role, HostClientChannel* channel, CommApp* app,
                          const CommOptions* options, CommSolution* solution, void** table_out);
