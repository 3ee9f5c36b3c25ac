/*
 * Keeps one node map per pass and chains them into a level of the solution. Passes are saved in
 * ascending order from 0, since the saved count follows the last pass number, and a restart lets
 * the next resolution reuse the same slots.
 */
#include "community/multilevel/pass_history.h"

#include "community/state/pool_array.h"
#include "host/status.h"

int32_t PassHistory_Create(HostPool* pool, int32_t capacity, PassHistory* history) {
  *history = PassHistory{};
  history->pool = pool;
  history->capacity = capacity;
  history->first_nodes = -1;
  // The map slots start as null because saveTmpSolution frees a slot's map when it is not null.
  if (!pool_array(pool, capacity, false, &history->modularity) ||
      !pool_array(pool, capacity, true, &history->node_maps) ||
      !pool_array(pool, capacity, false, &history->communities))
    return kStatusOutOfMemory;
  return kStatusOk;
}

void PassHistory_Restart(PassHistory* history) {
  // The old node maps stay in their slots until a later save replaces them.
  history->saved = 0;
  history->first_nodes = -1;
}

int32_t saveTmpSolution(PassHistory* history, int32_t pass, const CommApp* app, const NextLevelRecord* record,
                        double modularity) {
  int32_t*& map = history->node_maps[pass];
  if (map != nullptr) host_pool_free(history->pool, map);  // an earlier resolution's pass
  if (!pool_array(history->pool, app->nodes, false, &map)) return kStatusOutOfMemory;
  for (int32_t i = 0; i < app->nodes; ++i) map[i] = record->community_to_new_node[app->node_records[i].community];
  history->modularity[pass] = modularity;
  history->communities[pass] = record->new_nodes;
  history->saved = pass + 1;
  // Only the first save sets this, as later passes work on aggregated problems with their own node
  // counts.
  if (history->first_nodes < 0) history->first_nodes = app->nodes;
  return kStatusOk;
}

void PassHistory_DropLast(PassHistory* history) {
  if (history->saved > 1) --history->saved;
}

int32_t PassHistory_WriteLevel(const PassHistory* history, CommSolution* solution, int32_t level) {
  // At least one pass must be saved, or the index would be -1.
  const int32_t last = history->saved - 1;
  const int32_t communities = history->communities[last];
  int32_t* numbers = nullptr;
  int32_t* sizes = nullptr;
  if (!pool_array(solution->level_pool, history->first_nodes, false, &numbers) ||
      !pool_array(solution->level_pool, communities, true, &sizes))
    return kStatusOutOfMemory;
  for (int32_t i = 0; i < history->first_nodes; ++i) {
    int32_t k = i;
    // With maps {0,0,1,2} and then {0,1,1}, node 3 goes to 2 and then to 1; the sizes come out as
    // 2 and 2.
    for (int32_t p = 0; p <= last; ++p) k = history->node_maps[p][k];
    numbers[i] = k;
    ++sizes[k];
  }
  solution->community_numbers[level] = numbers;
  solution->community_sizes[level] = sizes;
  solution->communities[level] = communities;
  solution->modularity[level] = history->modularity[last];
  return kStatusOk;
}
