// Per-node figures of a problem and the records of its communities. On the
// input problem every node counts one member and no self weight; an
// aggregated node carries its community's member count and internal weight.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

inline int32_t CommApp_MemberCount(const CommApp* app, int32_t node) {
  return app->aggregated_member_counts != nullptr ? app->aggregated_member_counts[node] : 1;
}

inline double CommApp_SelfWeight(const CommApp* app, int32_t node) {
  return app->aggregated_self_weights != nullptr ? app->aggregated_self_weights[node] : 0.0;
}

// Each node its own community: node i in community i, which takes the node's
// weighted degree, self weight and member count.
void CommunityRecords_Singletons(CommApp* app);

// The records summed again from the nodes' communities: total degree, member
// count and, with `with_self`, the self weights as the internal weight (0 without).
void CommunityRecords_Rebuild(CommApp* app, bool with_self);

// The modularity at resolution 1 of the community records:
// sum of (internal weight - total degree^2 / M) over M; 0 unless M > 0.
// With `in_use`, only the communities flagged there count.
double CommunityRecords_Modularity(const CommApp* app, const uint8_t* in_use = nullptr);
