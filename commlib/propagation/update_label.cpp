#include "commlib/propagation/update_label.h"

#include <algorithm>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/label_node_state.h"
#include "commlib/base/sort_int_pairs.h"
#include "community/state/comm_app.h"
#include "core/util/random.h"
#include "host/status.h"

namespace {

constexpr double kScoreFloor = -1e8;
constexpr double kTieWidth = 1e-6;
constexpr double kGeneratorRange = 2147483647.0;

// The node's distinct neighbour labels with their summed weights, into the
// worker's label and weight scratch; their number.
int32_t gather_sorted(const AdjacencyRecord& record, const int32_t* labels, int32_t* label_of, double* weight_of) {
  const int32_t t = record.count;
  for (int32_t e = 0; e < t; ++e) {
    label_of[e] = labels[record.neighbours[e]];
    weight_of[e] = record.weights[e];
  }
  sortIntPtrPairs(label_of, weight_of, t);
  int32_t k = 0;
  for (int32_t e = 0; e < t; ++e) {
    if (k > 0 && label_of[k - 1] == label_of[e]) {
      weight_of[k - 1] += weight_of[e];
    } else {
      label_of[k] = label_of[e];
      weight_of[k] = weight_of[e];
      ++k;
    }
  }
  return k;
}

int32_t gather_by_appearance(const AdjacencyRecord& record, const int32_t* labels, int32_t* label_of,
                             double* weight_of) {
  int32_t k = 0;
  for (int32_t e = 0; e < record.count; ++e) {
    const int32_t label = labels[record.neighbours[e]];
    int32_t j = 0;
    while (j < k && label_of[j] != label) ++j;
    if (j < k) {
      weight_of[j] += record.weights[e];
    } else {
      label_of[k] = label;
      weight_of[k] = record.weights[e];
      ++k;
    }
  }
  return k;
}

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
    const int32_t k = sorted ? gather_sorted(record, labels, label_of, weight_of)
                             : gather_by_appearance(record, labels, label_of, weight_of);
    double best = kScoreFloor;
    for (int32_t j = 0; j < k; ++j) {
      score_of[j] = weight_of[j] - resolution * static_cast<double>(sizes[label_of[j]]);
      best = std::max(best, score_of[j]);
    }
    if (best < 0) return;
    int32_t tied = 0;
    for (int32_t j = 0; j < k; ++j) {
      if (!(best - kTieWidth < score_of[j] && score_of[j] < best + kTieWidth)) continue;
      if (label_of[j] == own) return;
      ties[tied++] = label_of[j];
    }
    const double r = Random_Next(&state.generator) / kGeneratorRange;
    if (keep_probability > r) return;
    int32_t choice = ties[0];
    if (tied > 1) {
      const double r2 = Random_Next(&state.generator) / kGeneratorRange;
      choice = ties[std::min<int32_t>(tied - 1, static_cast<int32_t>(tied * r2))];
    }
    state.new_label = choice;
    if (choice != own) ++changed;
  });
  worker->changed_count = changed;
  return kStatusOk;
}
