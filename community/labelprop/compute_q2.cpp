#include "community/labelprop/compute_q2.h"

#include "community/multilevel/community_records.h"
#include "community/state/link_bits.h"
#include "community/state/node_items.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

struct LabelTotals {
  double total_degree;
  double internal_weight;
};

}  // namespace

int32_t computeQ2(const CommApp* app, double* q) {
  const double m = app->total_weight;
  if (!(m > 0.0)) {
    *q = 0.0;
    return kStatusOk;
  }
  HostPoolGuard pool("computeQ2");
  LabelTotals* totals = nullptr;
  if (!pool || !pool_array(pool.get(), app->nodes, true, &totals)) return kStatusOutOfMemory;
  for (int32_t i = 0; i < app->nodes; ++i) {
    const CommNodeRecord& record = app->node_records[i];
    LabelTotals& own = totals[record.community];
    own.total_degree += record.weighted_degree;
    own.internal_weight += CommApp_SelfWeight(app, i);
    for (int32_t k = 0; k < record.item_count; ++k) {
      const int32_t item = record.items[k];
      const int64_t link = item > 0 ? item - 1 : -static_cast<int64_t>(item) - 1;
      if (!LinkBits_Test(app->link_alive, link)) continue;
      if (app->node_records[NodeItems_Neighbour(item, app->from, app->to)].community == record.community)
        own.internal_weight += app->weights != nullptr ? app->weights[link] : 1.0;
    }
  }
  double sum = 0.0;
  for (int32_t c = 0; c < app->nodes; ++c)
    sum += totals[c].internal_weight - totals[c].total_degree * totals[c].total_degree / m;
  *q = sum / m;
  return kStatusOk;
}
