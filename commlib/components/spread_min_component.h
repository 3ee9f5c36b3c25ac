// Command 13: one pass of the smallest-number spread of the grid component
// split over a worker's pages. Every link inside a community lowers the
// larger number of its two ends to the smaller: the numbers are read as the
// iteration began and written into the process's lowered copy, so a node
// that only incoming links reach still takes its community's number.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Sets the worker's changed count to the nodes whose number this worker was
// the first to lower in this pass (so the workers' counts add up to the
// nodes that fell on this process). Always 0.
int32_t spreadMinComponent(CommWorker* worker);
