/*
 * Gives the modularity at the start of a solve, from the community total degrees alone, and the
 * figure stored for a pass, which reuses the running Q at resolution 1.0 and is otherwise
 * recomputed from the community records.
 */
#include "community/multilevel/level_figures.h"

#include "community/multilevel/community_records.h"
#include "community/multilevel/multilevel_report.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr char16_t kOfficialText[] = u"official modularity: %.6lf";

}  // namespace

double CommApp_InitialModularity(const CommApp* app) {
  const double m = app->total_weight;
  if (!(m > 0.0) || app->nodes <= 0) return 0.0;
  double squares = 0.0;
  // With M = 20, resolution 1 and four degrees of 5, the squares sum to 100 and the result is
  // -0.25.
  for (int32_t c = 0; c < app->nodes; ++c)
    squares += app->community_records[c].total_degree * app->community_records[c].total_degree;
  return -app->options.resolutions[app->resolution_index] * squares / (m * m);
}

int32_t passModularity(const CommApp* app, double resolution, double* modularity) {
  if (resolution == 1.0) {
    *modularity = app->modularity;
    return kStatusOk;
  }
  HostPoolGuard pool("computeQ");
  if (!pool) return kStatusOutOfMemory;
  uint8_t* in_use = nullptr;
  if (!pool_array(pool.get(), app->nodes, true, &in_use)) return kStatusOutOfMemory;
  // Communities emptied by moves keep flag 0, so only those still holding a node are marked.
  for (int32_t i = 0; i < app->nodes; ++i) in_use[app->node_records[i].community] = 1;
  *modularity = CommunityRecords_Modularity(app, in_use);
  Multilevel_Debug(app, kOfficialText, *modularity);
  return kStatusOk;
}
