/*
 * Fills the next state in a fixed order: node count and pools first, then links and adjacency,
 * then the aggregates taken from the old communities.
 */
#include "commlib/subsolver/sub_second_phase.h"

#include "commlib/subsolver/build_new_links2.h"
#include "commlib/subsolver/sub_adjacency.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/next_problem.h"
#include "host/status.h"

int32_t SubSolver_SecondPhase(CommApp* current, NextLevelRecord* record, CommApp* next) {
  NextProblem_Start(current, record->new_nodes, next);
  int32_t code = initApp(next);
  if (code != kStatusOk) return code;
  if (!NextProblem_AllocateAggregates(next)) return kStatusOutOfMemory;
  code = buildNewLinks2(current, record, next);
  if (code == kStatusOk) code = buildAdjacency(next, next->nodes, next->links, next->from, next->to, next->weights);
  if (code != kStatusOk) return code;
  NextProblem_TakeCommunities(current, record, next);
  NextProblem_CarryOver(current, next);
  // Freed only now, because the links, the aggregates and the carried-over values were taken from
  // it.
  CommApp_FreeRunPool(current);
  NextLevel_Destroy(record);
  CommunityRecords_Singletons(next);
  return kStatusOk;
}
