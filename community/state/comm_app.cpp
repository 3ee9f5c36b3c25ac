/*
 * Sets up and tears down the memory of a solve's run state. initApp carves the arrays out of one
 * or two pools and hands the pools to the state once everything is allocated. The free functions
 * destroy a pool and clear the pointers into it, so a repeated call finds nothing left to destroy.
 */
#include "community/state/comm_app.h"

#include <cstring>
#include <optional>

#include "community/state/link_bits.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

void destroy_pool(HostPool*& pool) {
  if (pool == nullptr) return;
  host_pool_destroy(pool);
  pool = nullptr;
}

// The state's own arrays, once their pools are gone.
void forget_arrays(CommApp* app) {
  app->node_records = nullptr;
  app->aggregated_self_weights = nullptr;
  app->aggregated_member_counts = nullptr;
  app->community_records = nullptr;
  app->link_alive = nullptr;
  app->node_work[0] = nullptr;
  app->node_work[1] = nullptr;
  app->neighbour_scratch = nullptr;
  app->neighbour_ints = nullptr;
  app->neighbour_doubles = nullptr;
  app->engine_state.adjacency_offsets = nullptr;
  app->engine_state.adjacency_neighbours = nullptr;
  app->engine_state.adjacency_weights = nullptr;
}

}  // namespace

int32_t initApp(CommApp* app) {
  const int64_t bitmap_bytes = LinkBits_Bytes(app->links);
  app->total_weight = 0.0;
  app->modularity = 0.0;
  app->improved = 0;
  app->pass = 0;
  forget_arrays(app);

  HostPoolGuard run_pool("initApp");
  if (!run_pool) return kStatusOutOfMemory;
  std::optional<HostPoolGuard> community_pool;
  if (app->top_level != 0) {
    community_pool.emplace("initApp");
    if (!*community_pool) return kStatusOutOfMemory;
  }
  // Without the top-level flag the community records share the run pool, and community_pool stays
  // null.
  HostPool* community_home = community_pool ? community_pool->get() : run_pool.get();
  if (!pool_array(run_pool.get(), app->nodes, true, &app->node_records) ||
      !pool_array(run_pool.get(), app->links > 0 ? bitmap_bytes : 0, false, &app->link_alive) ||
      !pool_array(community_home, app->nodes, true, &app->community_records) ||
      !pool_array(run_pool.get(), app->nodes, false, &app->node_work[0]) ||
      !pool_array(run_pool.get(), app->nodes, false, &app->node_work[1])) {
    // The guards still own the pools and destroy them on return, so pointers already filled in
    // must not stay behind.
    forget_arrays(app);
    return kStatusOutOfMemory;
  }
  // Every link starts alive, which is why the bitmap is allocated without zeroing.
  if (app->link_alive != nullptr) std::memset(app->link_alive, 0xFF, static_cast<std::size_t>(bitmap_bytes));
  // Ownership passes to the state only after the last allocation has succeeded.
  app->run_pool = run_pool.release();
  app->community_pool = community_pool ? community_pool->release() : nullptr;
  return kStatusOk;
}

void CommApp_FreeMemory(CommApp* app) {
  destroy_pool(app->community_pool);
  destroy_pool(app->run_pool);
  forget_arrays(app);
}

void CommApp_FreeCommunityPool(CommApp* app) {
  if (app->community_pool == nullptr) return;
  destroy_pool(app->community_pool);
  app->community_records = nullptr;
}

void CommApp_FreeRunPool(CommApp* app) {
  destroy_pool(app->run_pool);
  // Community records with a pool of their own outlive the run pool, so their pointer is carried
  // across forget_arrays, which would clear it.
  CommCommunityRecord* records = app->community_pool != nullptr ? app->community_records : nullptr;
  forget_arrays(app);
  app->community_records = records;
}
