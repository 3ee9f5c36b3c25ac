// The exchange of the links inside communities among the captains: the
// general deals every community to one captain (dealCommunities) and
// broadcasts the owners; every captain then sends each link whose two ends
// lie in one community to the captain that owns the community. What a
// captain receives serves the refinement of its large communities and the
// table of links inside communities.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// General and captains, every rank at once. Leaves a new GridExchange in the
// run state (from the driver's pool, the previous one's blocks given back
// first): the owners, a captain's own communities and its received links,
// sending captain by captain (its own in its own rank's place); the general
// receives none. Counts and byte
// sizes are 64-bit; a transfer of more than 2^31 - 1 bytes fails.
// 0; 0x803fc002 when memory cannot be had or a transfer is too large;
// 0x803fc003 when a peer sends more links than announced; else the
// binding's failure code.
int32_t captainExchangeLinks(HostPool* pool, CommApp* app);
