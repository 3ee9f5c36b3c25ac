#include "commlib/driver/refine_level.h"

#include "commlib/base/engine_messages.h"
#include "commlib/components/compute_q.h"
#include "commlib/components/conn_comp_recur.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/relay/relay.h"
#include "host/status.h"

namespace {

constexpr int32_t kHugeCommunity = 1000000;

}  // namespace

int32_t refineLevel(CommApp* app, HostPool* pool, bool last_level) {
  const int32_t limit = app->options.size_limit;
  if (limit <= 0) return kStatusOk;
  CommEngineInterface* record = app->engine;
  const int32_t role = app->role;
  if (app->largest_community > kHugeCommunity)
    postNote(record, role, kLevelWarning, HostCode{kMessageEngineHugeCommunity});
  int32_t code = lpRecurT(app, app->labels, app->community_sizes);
  if (code == kStatusOk) code = connCompRecur(app, pool);
  if (code == kStatusOk) code = computeQ(app, role, pool);
  if (code != kStatusOk) return code;
  if (app->options.print_level >= 2) {
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLargestAfterRecursion}, app->largest_community);
    postNote(record, role, kLevelNote, HostCode{kMessageEngineModularity}, app->modularity);
  }
  if (last_level && app->largest_community > limit)
    postNote(record, role, kLevelWarning, HostCode{kMessageEngineStillTooLarge});
  return kStatusOk;
}
