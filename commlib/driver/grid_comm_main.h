// One community problem of the engine from start to end: set-up, workers,
// input, the levels, clean-up. The single-machine role (2) runs on the
// caller's link table; the general (0) and the captains (1) run only in a
// process whose grid entry stored the grid binding.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/base/engine_phases.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"
#include "core/link_table/link_table.h"

// The level loop: every level of the run on a state that holds its links,
// pages, labels and community sizes; it sets the solution's status to 0
// after each level it completes.
using EngineLevelsFn = int32_t (*)(CommApp* app, CommSolution* solution, void* context);

struct EngineSteps {
  EngineLevelsFn levels;
  void* context;
  EnginePhaseFn phase_done = nullptr;  // or told of the end of every phase of the run (with the context)
};

// The library's own steps: the level loop of label propagation.
const EngineSteps& gridCommMain_LibrarySteps();

// The code of the run (0 also for refused options, with status -2), the
// solution's status set as the run ends: 0 when every level is stored, 7
// interrupted (also after stored levels, which stay), -2 after a failure.
// Nothing the run made outlives it but the levels.
// Grid roles: 1 when the grid extension refused the start (the binding's
// abort asked, nothing cleaned up); the general ends the client's loop with
// the end marker; a failure asks the binding's abort after the clean-up.
int32_t gridCommMain(CommEngineInterface* record, int32_t role, int32_t own_rank, GraphLinkTable* links,
                     CommOptions* options, JobDescriptor* job, CommSolution* solution);
int32_t gridCommMainWithSteps(const EngineSteps& steps, CommEngineInterface* record, int32_t role, int32_t own_rank,
                              GraphLinkTable* links, CommOptions* options, JobDescriptor* job, CommSolution* solution);
