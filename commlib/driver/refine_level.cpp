/*
 * Splits communities above the size limit by a chain of steps that each need the one before: link
 * exchange on a grid, refinement, component split, modularity. Results travel in the shared app
 * state, where labels, sizes, largest community and modularity are replaced as the chain runs. The
 * first failing step ends it.
 */
#include "commlib/driver/refine_level.h"

#include "commlib/base/engine_messages.h"
#include "commlib/components/compute_q.h"
#include "commlib/components/conn_comp_grid.h"
#include "commlib/components/conn_comp_recur.h"
#include "commlib/links/exchange_links.h"
#include "commlib/recursion/grid_recursion.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/relay/relay.h"
#include "host/status.h"

namespace {

// The comparison is strict, so a community of exactly 1000000 nodes draws no warning.
constexpr int32_t kHugeCommunity = 1000000;

bool grid_role(int32_t role) { return role == kRoleGeneral || role == kRoleCaptain; }
bool deciding_role(int32_t role) { return role == kRoleGeneral || role == kRoleSoloist; }

// The refinement and the split of its result: on one machine the pool of
// this process; on a grid every captain's, joined at the general.
int32_t refine_and_split(CommApp* app, HostPool* pool) {
  if (!grid_role(app->role)) {
    const int32_t code = lpRecurT(app, app->labels, app->community_sizes);
    return code != kStatusOk ? code : connCompRecur(app, pool);
  }
  // The split works on the joined result, so it must not start after a failed recursion.
  const int32_t code = runGridRecursion(pool, app);
  return code != kStatusOk ? code : connComp(app, pool);
}

}  // namespace

int32_t refineLevel(CommApp* app, HostPool* pool, bool last_level) {
  const int32_t limit = app->options.size_limit;
  CommEngineInterface* record = app->engine;
  const int32_t role = app->role;
  // The captains' links inside communities serve the refinement and the table of them.
  if (grid_role(role) && (limit != 0 || app->options.inner_link_table != 0)) {
    const int32_t code = captainExchangeLinks(pool, app);
    if (code != kStatusOk) return code;
  }
  if (limit <= 0) return kStatusOk;
  const bool deciding = deciding_role(role);
  if (deciding && app->largest_community > kHugeCommunity)
    postNote(record, role, kLevelWarning, HostCode{kMessageEngineHugeCommunity});
  int32_t code = refine_and_split(app, pool);
  // Refinement and split change the communities, so the modularity of the earlier labels no longer
  // holds and is computed again before it is noted.
  if (code == kStatusOk) code = computeQ(app, role, pool);
  if (code != kStatusOk) return code;
  if (deciding && app->options.print_level >= 2) {
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLargestAfterRecursion}, app->largest_community);
    postNote(record, role, kLevelNote, HostCode{kMessageEngineModularity}, app->modularity);
  }
  // This reads the largest community as the refinement left it, whereas the check for huge ones
  // above reads it from before.
  if (last_level && app->largest_community > limit)
    postNote(record, role, kLevelWarning, HostCode{kMessageEngineStillTooLarge});
  return kStatusOk;
}
