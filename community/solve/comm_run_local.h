// The local driver of community algorithms 10 and 11.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/comm_solution.h"

struct GraphLinkTable;

// Settles the options (their changes stay in the caller's record), loads
// "darse" and "hobrint", reads the weights divided by their unit
// (community/solve/run_weights.h), pages the links of every algorithm but
// label propagation through a temporary file, solves, and finishes the
// levels (sizes in input nodes, final modularity, overlap rows, community
// links in the table's weight unit). The table's link count
// is doubled while the pages are read and given back on every exit; option
// 249 frees its columns once they are paged. 0, or a code with status -2;
// an interruption leaves status 7, 0 and warning 0x82fff0da. Bad input is
// refused with 0x803fc003 before anything is loaded or written.
int32_t commRunLocal(GraphLinkTable* table, CommOptions* options, CommSolution* solution);
