// The grid binding over Open MPI: one wrapper per slot, MPI's own handles in
// the words, the general's rank (size - 1) in word 0. Collective errors are
// returned, not fatal; the client slots go to the process's general link.
#pragma once

#include "host/grid.h"

namespace launcher {

// Starts MPI (one thread talks to it) and answers errors instead of ending;
// 0 or MPI's code.
int32_t start_mpi(int* argc, char*** argv);
// Every word and slot of the table, for a run on MPI_COMM_WORLD.
void fill_grid_table(HostGrid* grid);
int32_t world_rank();
int32_t world_size();
void finish_mpi();

}  // namespace launcher
