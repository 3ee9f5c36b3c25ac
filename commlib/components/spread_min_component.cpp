#include "commlib/components/spread_min_component.h"

#include "commlib/base/adjacency_page.h"
#include "community/state/comm_app.h"

namespace {

// Lowers the slot to value, which other workers may lower at the same time;
// true when this call moved it away from its value at the pass's start.
bool lower(int32_t* slot, int32_t value, int32_t start) {
  int32_t seen = __atomic_load_n(slot, __ATOMIC_RELAXED);
  while (value < seen) {
    if (__atomic_compare_exchange_n(slot, &seen, value, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
      return seen == start;
  }
  return false;
}

}  // namespace

int32_t spreadMinComponent(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const int32_t* current = s.comp_current;
  int32_t* lowered = s.comp_new;
  const int32_t* labels = app->labels;
  int32_t changed = 0;
  forEachNodeRecord(s.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    const int32_t u = record.node;
    const int32_t x = current[u];
    for (int32_t e = 0; e < record.count; ++e) {
      const int32_t v = record.neighbours[e];
      if (labels[v] != labels[u]) continue;
      const int32_t y = current[v];
      if (y < x && lower(&lowered[u], y, x)) ++changed;
      if (x < y && lower(&lowered[v], x, y)) ++changed;
    }
  });
  worker->changed_count = changed;
  return 0;
}
