// The progress rows of a centrality run by group, and their echo to the grid.
#pragma once

#include <cstdint>

#include "core/threads/worker_progress.h"

class CentrGroupGrid;

struct CentrGroupProgress {
  WorkerProgress rows;   // row code 0x82fff0ed, job name "centrality"
  CentrGroupGrid* grid;  // the run's; sends nothing without a binding
};

// A WorkerProgressFn with a CentrGroupProgress as context: at print level 2
// and above, the row of groups done and, with a grid binding, (rank, 4, done).
void GraphCentr_GroupProgress(void* context, int64_t signalled);
