// The size-limit step of a level: on one machine the refinement of every
// community above option 240, the component split of its result and the
// modularity again; on a grid first the exchange of the links inside
// communities (also for the table of them, option 258), then the captains'
// refinements joined at the general, the grid's component split and the
// modularity again.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Nothing for a limit of 0 or below (but the grid's exchange under option
// 258). The deciding roles warn before a community of more than 1000000
// nodes is refined and, at print level 2 or more, note the largest community
// and the modularity; after the last level every role warns when one is
// still above the limit. 0, or the failing step's code.
int32_t refineLevel(CommApp* app, HostPool* pool, bool last_level);
