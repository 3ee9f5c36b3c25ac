/*
 * Prepares the state of the next level from the current one. NextProblem_Start comes first because
 * it wipes the target; the aggregate arrays then need its node count and a run pool, and
 * NextProblem_TakeCommunities needs those arrays and the node records in place.
 */
#include "community/multilevel/next_problem.h"

#include "community/state/pool_array.h"

void NextProblem_Start(const CommApp* current, int32_t nodes, CommApp* next) {
  // Freeing must precede the reset, which would otherwise lose the pointers to what is held.
  CommApp_FreeMemory(next);
  *next = CommApp{};
  next->nodes = nodes;
  next->settings = current->settings;
}

// The run pool must be set before this call, since NextProblem_Start leaves it empty.
bool NextProblem_AllocateAggregates(CommApp* next) {
  return pool_array(next->run_pool, next->nodes, false, &next->aggregated_member_counts) &&
         pool_array(next->run_pool, next->nodes, false, &next->aggregated_self_weights);
}

void NextProblem_CarryOver(const CommApp* current, CommApp* next) {
  next->nested = current->nested;
  next->hobrint = current->hobrint;
  next->darse = current->darse;
  next->ferqon = current->ferqon;  // the community library's sub-solver holds its tree extension here
  next->settings = current->settings;
  next->total_weight = current->total_weight;
  next->modularity = current->modularity;
  next->pass = current->pass;
  next->top_level = current->top_level;
  next->links_doubled = current->links_doubled;
  next->resolution_index = current->resolution_index;
  next->current_resolution = current->current_resolution;
  next->options = current->options;
}

void NextProblem_TakeCommunities(const CommApp* current, const NextLevelRecord* record, CommApp* next) {
  for (int32_t j = 0; j < next->nodes; ++j) {
    // If new node 0 stands for community 3, it takes the figures of record 3.
    const CommCommunityRecord& community = current->community_records[record->new_node_to_community[j]];
    next->node_records[j].weighted_degree = community.total_degree;
    next->aggregated_member_counts[j] = community.members;
    next->aggregated_self_weights[j] = community.internal_weight;
  }
}
