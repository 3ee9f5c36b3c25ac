/*
 * Builds the small communities' graph and runs the merge on it. One guarded pool holds both the
 * rows and the merge's arrays until return, and a failed build returns before the merge can touch
 * the count, sizes or labels.
 */
#include "commlib/merge/second_phase.h"

#include "commlib/base/engine_phases.h"
#include "commlib/merge/merge_small_comms.h"
#include "commlib/merge/small_community_graph.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

int32_t secondPhase(CommApp* app, int32_t role, CommEngineInterface* record) {
  HostPoolGuard pool("secondPhase");
  if (!pool) return kStatusOutOfMemory;
  SmallCommunityGraph graph{};
  int32_t code = buildSmallCommunityGraph(app, pool.get(), &graph);
  markEnginePhase(app, kPhaseCommunityGraph);
  if (code != kStatusOk) return code;
  code = mergeSmallComms(record, role, app->options.debug_level, app->journal, pool.get(), app->current_resolution,
                         app->nodes, &app->community_count, graph, app->community_sizes, app->labels);
  markEnginePhase(app, kPhaseMerge);
  return code;
}
