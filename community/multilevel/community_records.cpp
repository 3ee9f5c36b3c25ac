/*
 * Sets up, re-sums and evaluates the community records that local moving keeps up to date move by
 * move. Community numbers index the same range as nodes, so each must stay below the node count.
 */
#include "community/multilevel/community_records.h"

#include <cstring>

void CommunityRecords_Singletons(CommApp* app) {
  for (int32_t i = 0; i < app->nodes; ++i) {
    app->node_records[i].community = i;
    CommCommunityRecord& community = app->community_records[i];
    community.members = CommApp_MemberCount(app, i);
    community.total_degree = app->node_records[i].weighted_degree;
    community.internal_weight = CommApp_SelfWeight(app, i);
  }
}

void CommunityRecords_Rebuild(CommApp* app, bool with_self) {
  CommCommunityRecord* records = app->community_records;
  // Clears a record for every possible number, so communities that lost all their nodes end up at
  // zero.
  std::memset(records, 0, sizeof(CommCommunityRecord) * static_cast<size_t>(app->nodes));
  for (int32_t i = 0; i < app->nodes; ++i) {
    CommCommunityRecord& community = records[app->node_records[i].community];
    community.total_degree += app->node_records[i].weighted_degree;
    community.members += CommApp_MemberCount(app, i);
    if (with_self) community.internal_weight += CommApp_SelfWeight(app, i);
  }
}

double CommunityRecords_Modularity(const CommApp* app, const uint8_t* in_use) {
  const double m = app->total_weight;
  // Written as a negation so that a NaN weight also gives 0.
  if (!(m > 0.0)) return 0.0;
  double sum = 0.0;
  for (int32_t c = 0; c < app->nodes; ++c) {
    if (in_use != nullptr && in_use[c] == 0) continue;
    const CommCommunityRecord& community = app->community_records[c];
    // Internal weight counts a link at both ends. Two separate pairs, each joined by weight 1,
    // have internal weight 2, degree 2 and M = 4: each gives 2 - 4/4 = 1, and 2/4 = 0.5.
    sum += community.internal_weight - community.total_degree * community.total_degree / m;
  }
  return sum / m;
}
