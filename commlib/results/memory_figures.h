// The memory figures of a grid level: this process's bytes in use and the
// largest bytes in use of any process of the grid, both in MiB.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"

// Every grid process calls it at the same point. 0, or the failure of the
// binding; a host without statistics gives a figure of 0.
int32_t recordMemoryFigures(CommSolution* solution);
