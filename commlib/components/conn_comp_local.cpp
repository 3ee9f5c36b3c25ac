#include "commlib/components/conn_comp_local.h"

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/union_find.h"
#include "commlib/components/component_unions.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

constexpr int64_t kPairsPerPoll = 1 << 20;
constexpr int32_t kPositionsPerPoll = 1000000;

// Unites the pairs of every worker's list, worker after worker; false when
// the interrupt check asked to stop.
bool unite_lists(const CommApp* app, const ComponentUnionsWork& work, const UnionFind& sets) {
  int64_t since_poll = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    for (const UnionBlock* block = work.lists[k]; block != nullptr; block = block->next) {
      if (since_poll >= kPairsPerPoll) {
        if (GraphExtSettings_PollInterrupt(app->settings)) return false;
        since_poll = 0;
      }
      const int32_t* pair = UnionBlock_Pairs(block);
      for (int64_t p = 0; p < block->count; ++p, pair += 2) sets.unite(pair[0] + 1, pair[1] + 1);
      since_poll += block->count;
    }
  }
  return true;
}

// The workers list the unions; the calling thread makes them in order.
int32_t unite_communities(CommApp* app, HostPool* pool, const UnionFind& sets) {
  ComponentUnionsWork work{};
  if (!pool_array(pool, app->thread_count, true, &work.lists)) return kStatusOutOfMemory;
  app->engine_state.component_unions = &work;
  int32_t code = runThreadCommand(app, kCommandCollectComponentUnions);
  app->engine_state.component_unions = nullptr;
  if (code == kStatusOk && !unite_lists(app, work, sets)) code = kStatusInterrupted;
  freeComponentUnions(app, &work);
  host_pool_free(pool, work.lists);
  return code;
}

}  // namespace

int32_t connCompLocal(CommApp* app, HostPool* pool) {
  if (app->options.print_level >= 2)
    postNote(app->engine, app->role, kLevelNote, HostCode{kMessageEngineComponents});
  const int32_t n = app->nodes;
  int32_t* parent = nullptr;
  int32_t* numbers = nullptr;
  if (!pool_array(pool, int64_t{n} + 1, true, &parent) || !pool_array(pool, int64_t{n} + 1, false, &numbers)) {
    if (parent != nullptr) host_pool_free(pool, parent);
    return kStatusOutOfMemory;
  }
  const UnionFind sets(parent);
  int32_t code = unite_communities(app, pool, sets);
  if (code == kStatusOk) {
    const int32_t count = sets.number(numbers, n, [app](int32_t p) {
      return p % kPositionsPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings);
    });
    if (count >= 0) {
      for (int32_t v = 0; v < n; ++v) app->labels[v] = sets.number_of(numbers, v + 1);
      app->community_count = count;
    } else {
      code = kStatusInterrupted;
    }
  }
  host_pool_free(pool, numbers);
  host_pool_free(pool, parent);
  return code;
}
