/*
 * Numbers the communities in use without gaps and builds the maps in both directions. One scan
 * over the nodes flags and counts the communities, which sizes the second map; a scan over the
 * community numbers then fills both.
 */
#include "community/multilevel/next_level.h"

#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

int32_t NextLevel_Create(const CommApp* app, NextLevelRecord* record) {
  *record = NextLevelRecord{};
  HostPoolGuard pool("initNewProblem");
  if (!pool) return kStatusOutOfMemory;
  int32_t* to_new = nullptr;
  if (!pool_array(pool.get(), app->nodes, false, &to_new)) return kStatusOutOfMemory;
  HostPoolGuard flags_pool("mapComm2NewNode");
  if (!flags_pool) return kStatusOutOfMemory;
  uint8_t* in_use = nullptr;
  if (!pool_array(flags_pool.get(), app->nodes, true, &in_use)) return kStatusOutOfMemory;
  int32_t communities = 0;
  for (int32_t i = 0; i < app->nodes; ++i) {
    uint8_t& flag = in_use[app->node_records[i].community];
    communities += flag == 0 ? 1 : 0;
    flag = 1;
  }
  int32_t* to_community = nullptr;
  if (!pool_array(pool.get(), communities, false, &to_community)) return kStatusOutOfMemory;
  int32_t next = 0;
  // For nodes in communities 3, 1, 3, 1, community 1 becomes node 0 and 3 becomes node 1;
  // to_new[0] and to_new[2] stay unset.
  for (int32_t c = 0; c < app->nodes; ++c) {
    if (in_use[c] == 0) continue;
    to_new[c] = next;
    to_community[next] = c;
    ++next;
  }
  // Ownership passes to the record only once nothing can fail any more.
  record->pool = pool.release();
  record->new_nodes = communities;
  record->community_to_new_node = to_new;
  record->new_node_to_community = to_community;
  return kStatusOk;
}

void NextLevel_Destroy(NextLevelRecord* record) {
  if (record->pool != nullptr) host_pool_destroy(record->pool);
  *record = NextLevelRecord{};
}
