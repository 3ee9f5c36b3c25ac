// The general's assignment of communities to captains before the exchange of
// the links inside them: communities in descending order of internal link
// entries, each to the captain with the smallest load so far.
#pragma once

#include <cstdint>

struct HostPool;

// owner[g] receives the captain of community g (0 to captains - 1), loads
// (captains entries) the internal entries each captain got. Communities of
// equal counts go in the order the ascending sort leaves them, taken from
// its end; a captain whose load ties with the next one stays first. 0, or
// 0x803fc002 when the pool cannot give the sort and list arrays.
int32_t dealCommunities(HostPool* pool, const int64_t* internal, int32_t communities, int32_t captains,
                        int32_t* owner, int64_t* loads);
