// The component split of a labelling on the grid, numbered as one machine
// numbers it. The second phase visits the communities in the order of their
// numbers, so a grid that numbered them otherwise would merge otherwise.
// One machine makes the unions of a walk of all its workers' pages and
// numbers the sets in the order of their roots; the captains hold
// consecutive stretches of the same nodes with the same lists, so their
// walks, captain after captain, are that walk. Each captain makes its
// unions into the sets the captain before it handed on (the workers list
// them as one machine's do), the last hands them to the general, which
// numbers them, and every process takes the numbers from it.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Every process of the grid calls it at the same point. On 0 the labels of
// all nodes hold the new numbers and the community count is set, the same on
// every process. When a process cannot have its arrays or its workers'
// lists, every process ends with 0x803fc002 (the failing one with its
// workers' status), nothing changed; the binding's code on the process that
// met it (the driver then ends the grid). The general sends 0x85ffe005 at
// print level 2 or more, adds its seconds to the components time and, at
// debug level above 0, prints the count and the time.
int32_t connCompGridUnions(CommApp* app, HostPool* pool);
