// The component split on the grid after the refinement (the splits before
// it number as one machine does: conn_comp_grid_unions.h). Every process
// holds every node's current number (its own node number at first); the
// captains lower the larger end of every link inside a community to the
// smaller and the processes combine their numbers by the minimum until no
// process lowers anything. Each node then holds the smallest node number of
// its component, and every process numbers the communities alike, in
// ascending order of those numbers.
//
// Two forms: with new ids in the input the driver's thread walks the pages
// and all numbers are combined every iteration; otherwise the workers run
// command 13 and an iteration that lowered fewer than N / 3 numbers sends
// only the lowered ones.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Every process of the grid calls it at the same point. On 0 the labels of
// all nodes hold the new numbers and the community count is set, the same on
// every process. 0x803fc002 on every process when one could not have its
// arrays (nothing changed); a worker command's status or the binding's code
// on the process that met it (the driver then ends the grid). The general
// sends 0x85ffe005 at print level 2 or more, adds its seconds to the
// components time and, at debug level above 0, prints the changes of every
// iteration, the count and the time.
int32_t connComp(CommApp* app, HostPool* pool);
