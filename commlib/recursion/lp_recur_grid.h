// Refinement of large communities on a captain: after the exchange of the
// links inside communities every captain owns a set of communities and holds
// all their links; it solves its own communities above the size limit on
// the recursion pool, as one machine does, in a numbering of its own (own
// communities by their index in its list, own nodes by their local number).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Leaves in the exchange's record the new number of every own node (by local
// number), the node of every local number and the count of numbers in use;
// the labels of own nodes hold their own community's index. A process that
// owns no community (the general included) returns 0 at once and changes
// nothing. The options copy is restored on every path.
// 0, 0x803fc002, 0x803fc009, 0x803fc003 for a received link that names a
// node outside the own communities, or the first failing job's status.
int32_t lpRecurGrid(HostPool* pool, CommApp* app);
