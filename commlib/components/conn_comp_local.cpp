/*
 * Splits the communities of one machine with a union-find over node positions. The workers' union
 * lists are collected first and applied on the calling thread, then the sets are numbered, and
 * only after that are the labels overwritten. An interrupt in either the unions or the numbering
 * therefore leaves the old labels whole.
 */
#include "commlib/components/conn_comp_local.h"

#include "commlib/base/engine_messages.h"
#include "commlib/base/union_find.h"
#include "commlib/components/component_unions.h"
#include "commlib/relay/relay.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

constexpr int32_t kPositionsPerPoll = 1000000;

}  // namespace

int32_t connCompLocal(CommApp* app, HostPool* pool) {
  if (app->options.print_level >= 2)
    postNote(app->engine, app->role, kLevelNote, HostCode{kMessageEngineComponents});
  const int32_t n = app->nodes;
  int32_t* parent = nullptr;
  int32_t* numbers = nullptr;
  // Node v sits at position v + 1, hence n + 1 entries. The parents must start zeroed.
  if (!pool_array(pool, int64_t{n} + 1, true, &parent) || !pool_array(pool, int64_t{n} + 1, false, &numbers)) {
    if (parent != nullptr) host_pool_free(pool, parent);
    return kStatusOutOfMemory;
  }
  const UnionFind sets(parent);
  int32_t code = kStatusOk;
  {
    // The workers list the unions; the calling thread makes them in order.
    ComponentUnionLists lists(app, pool);
    code = lists.collect();
    if (code == kStatusOk && !lists.unite(sets)) code = kStatusInterrupted;
  }
  if (code == kStatusOk) {
    // A negative count means the callback stopped the numbering; the modulo test keeps the
    // interrupt check to one position in a million.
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
