#include "commlib/components/conn_comp_local.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/union_find.h"
#include "commlib/relay/relay.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

constexpr int32_t kPagesPerPoll = 100;
constexpr int32_t kPositionsPerPoll = 1000000;

// Unites every node with its neighbours of the same label; false when the
// interrupt check asked to stop.
bool unite_communities(const CommApp* app, const UnionFind& sets) {
  const int32_t* labels = app->labels;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    const bool walked = forEachPage(app->engine_state.page_lists[k], [&](int32_t p, const AdjacencyPage* page) {
      if (p % kPagesPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings)) return false;
      forEachRecord(page, [&](const AdjacencyRecord& record) {
        const int32_t label = labels[record.node];
        for (int32_t e = 0; e < record.count; ++e)
          if (labels[record.neighbours[e]] == label) sets.unite(record.node + 1, record.neighbours[e] + 1);
      });
      return true;
    });
    if (!walked) return false;
  }
  return true;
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
  int32_t code = kStatusInterrupted;
  if (unite_communities(app, sets)) {
    const int32_t count = sets.number(numbers, n, [app](int32_t p) {
      return p % kPositionsPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings);
    });
    if (count >= 0) {
      for (int32_t v = 0; v < n; ++v) app->labels[v] = sets.number_of(numbers, v + 1);
      app->community_count = count;
      code = kStatusOk;
    }
  }
  host_pool_free(pool, numbers);
  host_pool_free(pool, parent);
  return code;
}
