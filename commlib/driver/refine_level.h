// The size-limit step of a level on one machine: the refinement of every
// community above option 240, the component split of its result and the
// modularity again.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Nothing for a limit of 0 or below. Warns before a community of more than
// 1000000 nodes is refined and, after the last level, when one is still
// above the limit; at print level 2 or more notes the largest community and
// the modularity. 0, or the failing step's code.
int32_t refineLevel(CommApp* app, HostPool* pool, bool last_level);
