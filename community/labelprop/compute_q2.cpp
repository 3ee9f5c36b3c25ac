/*
 * Computes the modularity of a labelling in two steps: one pass over the nodes and their flat
 * adjacency gathers totals per label, then one pass over the label values sums each label's share.
 * The label serves directly as index, so each must lie in 0 to nodes - 1.
 */
#include "community/labelprop/compute_q2.h"

#include "community/multilevel/community_records.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

struct LabelTotals {
  double total_degree;
  double internal_weight;
};

}  // namespace

int32_t computeQ2(const CommApp* app, const LabelGraph& graph, const int32_t* labels, double* q) {
  const double m = app->total_weight;
  // Written as a negated test so that a NaN total also ends here instead of reaching the
  // divisions.
  if (!(m > 0.0)) {
    *q = 0.0;
    return kStatusOk;
  }
  HostPoolGuard pool("computeQ2");
  LabelTotals* totals = nullptr;
  if (!pool || !pool_array(pool.get(), app->nodes, true, &totals)) return kStatusOutOfMemory;
  for (int32_t i = 0; i < app->nodes; ++i) {
    LabelTotals& own = totals[labels[i]];
    own.total_degree += app->node_records[i].weighted_degree;
    own.internal_weight += CommApp_SelfWeight(app, i);
    for (int64_t e = graph.offsets[i]; e < graph.offsets[i + 1]; ++e)
      if (labels[graph.neighbours[e]] == labels[i]) own.internal_weight += graph.weights != nullptr ? graph.weights[e] : 1.0;
  }
  double sum = 0.0;
  // A label with internal weight 6 and total degree 8 under M = 16 adds 6 - 64 / 16 = 2, hence
  // 0.125 to Q; a label value without nodes adds 0.
  for (int32_t c = 0; c < app->nodes; ++c)
    sum += totals[c].internal_weight - totals[c].total_degree * totals[c].total_degree / m;
  *q = sum / m;
  return kStatusOk;
}
