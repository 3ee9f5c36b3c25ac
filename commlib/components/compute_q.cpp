#include "commlib/components/compute_q.h"

#include <algorithm>
#include <cmath>

#include "commlib/base/comm_worker.h"
#include "commlib/base/grid_calls.h"
#include "commlib/counting/community_counts.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/status.h"

namespace {

// A^2 / M; for strengths whose square passes the largest double (weights
// near the largest accepted one) as A x (A / M).
double squared_share(double a, double m) {
  const double square = a * a;
  return std::isinf(square) ? a * (a / m) : square / m;
}

// The modularity from the intra sum S, the community strengths A and the
// total weight M; with M = 0 it is 0 and the largest community counts 1.
double modularity_of(CommApp* app, double intra, const double* strength) {
  const int32_t count = app->community_count;
  const double m = app->total_weight;
  if (m == 0.0) {
    app->largest_community = app->nodes > 0 ? 1 : 0;
    return 0.0;
  }
  int32_t largest = 0;
  double q = intra;
  for (int32_t l = 0; l < count; ++l) {
    largest = std::max(largest, app->community_sizes[l]);
    if (app->community_sizes[l] != 0) q -= squared_share(strength[l], m);
  }
  app->largest_community = largest;
  return q / m;
}

}  // namespace

int32_t computeQ(CommApp* app, int32_t role, HostPool* pool) {
  int32_t code = countCommunityNodes(app);
  if (code != kStatusOk) return code;
  const double start = Clock_Seconds(nullptr);
  double* strength = nullptr;
  if (!pool_array(pool, app->community_count, true, &strength)) return kStatusOutOfMemory;
  const CommEngineState& s = app->engine_state;
  for (int32_t i = 0; i < s.local_nodes; ++i) {
    const int32_t v = s.first_node_id + i;
    strength[app->labels[v]] += s.node_weight[v];
  }
  // The general holds no pages: the captains' sums meet at the general, which alone has the modularity.
  double intra = 0.0;
  if (role != kRoleGeneral) {
    for (int32_t k = 0; k < app->thread_count; ++k) app->workers[k].intra_weight = 0.0;
    code = runThreadCommand(app, kCommandSumIntraWeight);
    for (int32_t k = 0; k < app->thread_count; ++k) intra += app->workers[k].intra_weight;
  }
  if (code == kStatusOk && (role == kRoleGeneral || role == kRoleCaptain)) {
    const bool general = role == kRoleGeneral;
    code = grid_sum_at_general(general, &intra, 1);
    if (code == kStatusOk) code = grid_sum_at_general(general, strength, app->community_count);
  }
  if (code == kStatusOk && role != kRoleCaptain) {
    const double q = modularity_of(app, intra, strength);
    app->modularity = std::fabs(q) < kModularityFloor ? 0.0 : q;
    const double seconds = Clock_Seconds(nullptr) - start;
    app->task_times[kTaskModularity] += seconds;
    if (app->options.debug_level > 0) {
      printLine(app->engine, role, app->journal, u"computeQ time %.3lf", seconds);
      printLine(app->engine, role, app->journal, u"nComms %d", int64_t{app->community_count});
    }
  }
  if (strength != nullptr) host_pool_free(pool, strength);
  return code;
}
