// The second phase of a level on one machine: the graph of the small
// communities (at most option 251 nodes) and the other communities their
// nodes link to, with the summed weights, gathered by the node workers from
// their pages (each row in ascending order, its weights summed in the order
// of a walk of all pages); then the merge of small communities on that graph.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/state/comm_app.h"

// Rewrites the run state's community count and labels (0 to count - 1 before
// and after); the sizes follow the merge's accounting. 0, 0x803fc002, or the
// merge's status (7 when the interrupt check stops a worker step); its pool
// and the workers' blocks go on every path.
int32_t secondPhase(CommApp* app, int32_t role, CommEngineInterface* record);
