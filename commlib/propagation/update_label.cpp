#include "commlib/propagation/update_label.h"

#include <algorithm>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/label_node_state.h"
#include "commlib/base/neighbour_labels.h"
#include "commlib/base/score_band.h"
#include "community/state/comm_app.h"
#include "core/util/random.h"
#include "core/util/weight_unit.h"
#include "host/status.h"

namespace {

constexpr double kGeneratorRange = 2147483647.0;

}  // namespace

int32_t updateLabel(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const int32_t* labels = app->labels;
  const int32_t* sizes = app->community_sizes;
  const double resolution = app->current_resolution;
  const double keep_probability = app->options.keep_label_probability;
  const bool sorted = s.lp_loop <= kSortedLabelLoops;
  LabelNodeState* states = app->label_states;
  int32_t* label_of = worker->label_scratch;
  double* weight_of = worker->weight_scratch;
  double* score_of = worker->score_list;
  int32_t* ties = worker->tie_list;
  int32_t changed = 0;

  forEachNodeRecord(s.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    LabelNodeState& state = states[record.node - s.first_node_id];
    const int32_t own = labels[record.node];
    state.new_label = own;
    if (record.count == 0) return;
    double magnitudes = 0.0;
    const int32_t k = gatherLabelsByAppearance(record, labels, label_of, weight_of, &worker->label_slots, &magnitudes);
    // Ties in the mean magnitude of the weights that meet at this node: a link elsewhere changes no choice here.
    const ScoreBand band(WeightUnit_OfMean(magnitudes, static_cast<double>(record.count)));
    double best = band.floor();
    for (int32_t j = 0; j < k; ++j) {
      score_of[j] = weight_of[j] - resolution * static_cast<double>(sizes[label_of[j]]);
      best = std::max(best, score_of[j]);
    }
    if (best < 0) return;
    // best is one of the scores here, so the tie list holds at least it.
    int32_t tied = 0;
    for (int32_t j = 0; j < k; ++j) {
      if (!band.ties(score_of[j], best)) continue;
      if (label_of[j] == own) return;
      ties[tied++] = label_of[j];
    }
    const double r = Random_Next(&state.generator) / kGeneratorRange;
    if (keep_probability > r) return;
    int32_t choice = ties[0];
    if (tied > 1) {
      // The early loops draw among the tied labels in ascending order: only
      // the tie list's order reaches the outcome, so it alone is sorted.
      if (sorted) std::sort(ties, ties + tied);
      const double r2 = Random_Next(&state.generator) / kGeneratorRange;
      choice = ties[std::min<int32_t>(tied - 1, static_cast<int32_t>(tied * r2))];
    }
    state.new_label = choice;
    if (choice != own) ++changed;
  });
  worker->changed_count = changed;
  return kStatusOk;
}
