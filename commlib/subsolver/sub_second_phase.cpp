#include "commlib/subsolver/sub_second_phase.h"

#include "commlib/subsolver/build_new_links2.h"
#include "commlib/subsolver/sub_adjacency.h"
#include "community/multilevel/community_records.h"
#include "community/state/pool_array.h"
#include "host/status.h"

int32_t SubSolver_SecondPhase(CommApp* current, NextLevelRecord* record, CommApp* next) {
  CommApp_FreeMemory(next);
  *next = CommApp{};
  next->nodes = record->new_nodes;
  next->settings = current->settings;
  next->ferqon = current->ferqon;
  int32_t code = initApp(next);
  if (code != kStatusOk) return code;
  if (!pool_array(next->run_pool, next->nodes, false, &next->aggregated_member_counts) ||
      !pool_array(next->run_pool, next->nodes, false, &next->aggregated_self_weights))
    return kStatusOutOfMemory;
  code = buildNewLinks2(current, record, next);
  if (code == kStatusOk) code = buildAdjacency(next, next->nodes, next->links, next->from, next->to, next->weights);
  if (code != kStatusOk) return code;
  for (int32_t j = 0; j < next->nodes; ++j) {
    const CommCommunityRecord& community = current->community_records[record->new_node_to_community[j]];
    next->node_records[j].weighted_degree = community.total_degree;
    next->aggregated_member_counts[j] = community.members;
    next->aggregated_self_weights[j] = community.internal_weight;
  }
  next->total_weight = current->total_weight;
  next->modularity = current->modularity;
  next->pass = current->pass;
  next->top_level = current->top_level;
  next->nested = current->nested;
  next->resolution_index = current->resolution_index;
  next->options = current->options;
  CommApp_FreeRunPool(current);
  NextLevel_Destroy(record);
  CommunityRecords_Singletons(next);
  return kStatusOk;
}
