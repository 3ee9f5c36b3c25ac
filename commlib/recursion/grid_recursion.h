// The refinement of large communities on a grid: every captain refines the
// communities it owns (lpRecurGrid), the general joins the captains' new
// numbers into one labelling, captain after captain in rank order, and every
// process takes the joined labels.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// General and captains at once, after the exchange of the links inside
// communities. On 0 every process holds the joined labels; the general's
// community count is the number of communities the captains made, and its
// recursion time has grown by the call's seconds. The captains' counts of
// relabelled nodes are summed at the general, so the join has room for all
// of them. 0; 0x803fc002; 0x803fc003 when a captain sends numbers out of
// range; the refinement's or the binding's failure code.
int32_t runGridRecursion(HostPool* pool, CommApp* app);
