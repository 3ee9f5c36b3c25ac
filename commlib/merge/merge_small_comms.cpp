#include "commlib/merge/merge_small_comms.h"

#include <algorithm>
#include <cmath>

#include "commlib/base/sort_int_pairs.h"
#include "commlib/base/score_band.h"
#include "commlib/relay/relay.h"
#include "community/state/pool_array.h"
#include "core/util/random.h"
#include "core/util/weight_unit.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kPassLimit = 100;
constexpr double kFewChanges = 0.01;
constexpr int64_t kPassSeed = 1234;
constexpr double kGeneratorRange = 2147483647.0;
// Communities of more than this many nodes stay when their best score is negative.
constexpr int32_t kMovableWhenNegative = 2;
// Whole-number sums stay exact in any order while they stay below this.
constexpr double kExactWholeSums = 4503599627370496.0;  // 2^52

// A target's sum over the row being read; `visit` names that row's reading,
// so a slot left from an earlier row needs no clearing.
struct TargetSum {
  double sum;
  int64_t visit;
};

struct MergeState {
  int32_t* target;
  int32_t* working_size;
  // With whole-number weights a row is summed per target in these rather
  // than sorted: the sums are exact in any order, so the outcome is the
  // sort's. Null otherwise.
  TargetSum* sums;
};

// True when every weight is a whole number and their magnitudes add up below 2^52.
bool whole_number_weights(const SmallCommunityGraph& graph, int32_t count) {
  double total = 0;
  for (int32_t e = 0; e < graph.row_starts[count]; ++e) {
    const double w = graph.weights[e];
    if (!(std::isfinite(w) && w == std::trunc(w))) return false;
    total += std::fabs(w);
  }
  return total < kExactWholeSums;
}

// The distinct targets of a row in the order they first appear, with their
// summed weights; their number. Only the order of tied targets reaches the
// outcome, so the caller sorts those alone. `visit` differs for every row
// read in the merge.
int32_t sum_by_target(const SmallCommunityGraph& graph, int32_t first, int32_t length, const MergeState& state,
                      int64_t visit, int32_t* candidate, double* weight) {
  int32_t k = 0;
  for (int32_t e = first; e < first + length; ++e) {
    const int32_t t = state.target[graph.neighbours[e]];
    TargetSum& slot = state.sums[t];
    if (slot.visit == visit) {
      slot.sum += graph.weights[e];
    } else {
      slot.visit = visit;
      slot.sum = graph.weights[e];
      candidate[k++] = t;
    }
  }
  for (int32_t j = 0; j < k; ++j) weight[j] = state.sums[candidate[j]].sum;
  return k;
}

// Which scores of g count: measured in the mean magnitude of the adjacency
// entries that g's row sums, the weights that meet at g.
ScoreBand band_of_row(const SmallCommunityGraph& graph, int32_t first, int32_t length) {
  double magnitudes = 0.0;
  double entries = 0.0;
  for (int32_t e = first; e < first + length; ++e) {
    magnitudes += std::fabs(graph.weights[e]);
    entries += graph.entries[e];
  }
  return ScoreBand(WeightUnit_OfMean(magnitudes, entries));
}

// The per-pass arrays, sized by the longest row.
struct PassArrays {
  int32_t* candidate;
  double* weight;
  double* score;
  int32_t* tie;
};

// One community's move, if it moves; true when it changed its target.
bool move_community(int32_t g, int64_t visit, const SmallCommunityGraph& graph, double resolution,
                    const MergeState& state, const PassArrays& pass, int32_t* sizes, int64_t* generator) {
  const int32_t size = sizes[g];
  const int32_t current = state.target[g];
  const int32_t first = graph.row_starts[g];
  const int32_t length = graph.row_starts[g + 1] - first;
  int32_t k = 0;
  if (state.sums != nullptr) {
    k = sum_by_target(graph, first, length, state, visit, pass.candidate, pass.weight);
  } else {
    for (int32_t e = 0; e < length; ++e) {
      pass.candidate[e] = state.target[graph.neighbours[first + e]];
      pass.weight[e] = graph.weights[first + e];
    }
    k = sortAndSumPairs(pass.candidate, pass.weight, length);
  }
  const double charge = static_cast<double>(size) * resolution;
  const ScoreBand band = band_of_row(graph, first, length);
  double best = band.floor();
  for (int32_t j = 0; j < k; ++j) {
    pass.score[j] = pass.weight[j] - charge * static_cast<double>(state.working_size[pass.candidate[j]]);
    best = std::max(best, pass.score[j]);
  }
  if (best < 0 && size > kMovableWhenNegative) return false;
  int32_t tied = 0;
  for (int32_t j = 0; j < k; ++j) {
    if (!band.ties(pass.score[j], best)) continue;
    if (pass.candidate[j] == current) return false;
    pass.tie[tied++] = pass.candidate[j];
  }
  state.working_size[current] -= size;
  sizes[g] -= size;
  int32_t chosen = current;
  if (tied == 1) chosen = pass.tie[0];
  if (tied > 1) {
    // The draw picks among the tied targets in ascending order.
    if (state.sums != nullptr) std::sort(pass.tie, pass.tie + tied);
    const double r = Random_Next(generator) / kGeneratorRange;
    chosen = pass.tie[std::min<int32_t>(tied - 1, static_cast<int32_t>(tied * r))];
  }
  state.target[g] = chosen;
  state.working_size[chosen] += size;
  sizes[chosen] += size;
  return true;
}

// The changes of pass p (from 1), or -1 when its pool or arrays cannot be had.
int32_t run_pass(int32_t p, int32_t count, const SmallCommunityGraph& graph, double resolution,
                 const MergeState& state, int32_t* sizes) {
  HostPoolGuard pool("mergeSmallComms");
  PassArrays pass{};
  const int64_t room = graph.longest_row;
  if (!pool || !pool_array(pool.get(), room, false, &pass.candidate) ||
      !pool_array(pool.get(), room, false, &pass.weight) || !pool_array(pool.get(), room, false, &pass.score) ||
      !pool_array(pool.get(), room, false, &pass.tie))
    return -1;
  int64_t generator = kPassSeed;
  int32_t changes = 0;
  for (int32_t g = 0; g < count; ++g) {
    if (graph.row_starts[g + 1] == graph.row_starts[g]) continue;
    // Every row's reading in the merge has its own visit, never the zero a slot starts with.
    const int64_t visit = int64_t{p} * count + g;
    if (move_community(g, visit, graph, resolution, state, pass, sizes, &generator)) ++changes;
  }
  return changes;
}

}  // namespace

int32_t mergeSmallComms(CommEngineInterface* record, int32_t role, int32_t debug_level, HostJournal* journal,
                        HostPool* pool, double resolution, int32_t nodes, int32_t* community_count,
                        const SmallCommunityGraph& graph, int32_t* sizes, int32_t* labels) {
  const int32_t count = *community_count;
  MergeState state{};
  if (!pool_array(pool, count, false, &state.target) || !pool_array(pool, count, false, &state.working_size))
    return kStatusOutOfMemory;
  if (whole_number_weights(graph, count) &&
      !pool_array(pool, count, true, &state.sums))
    return kStatusOutOfMemory;
  for (int32_t g = 0; g < count; ++g) {
    state.target[g] = g;
    state.working_size[g] = sizes[g];
  }
  if (debug_level > 0)
    printLine(record, role, journal, u"nComms: %d maxNumNeighs: %d", int64_t{count}, int64_t{graph.longest_row});

  int32_t previous = count;
  for (int32_t p = 1;; ++p) {
    const int32_t changes = run_pass(p, count, graph, resolution, state, sizes);
    if (changes < 0) return kStatusOutOfMemory;
    const double share = count > 0 ? static_cast<double>(changes) / count : 0.0;
    if (debug_level > 0) printLine(record, role, journal, u"Aysn nChanges Perc: %.3lf", share);
    if (changes > previous || share < kFewChanges || p == kPassLimit) break;
    previous = changes;
  }

  uint8_t* marks = nullptr;
  int32_t* numbers = nullptr;
  if (!pool_array(pool, (int64_t{count} + 7) / 8, true, &marks) || !pool_array(pool, count, false, &numbers))
    return kStatusOutOfMemory;
  for (int32_t g = 0; g < count; ++g) marks[state.target[g] / 8] |= static_cast<uint8_t>(1u << (state.target[g] % 8));
  int32_t kept = 0;
  for (int32_t g = 0; g < count; ++g)
    if ((marks[g / 8] >> (g % 8)) & 1u) numbers[g] = kept++;
  for (int32_t i = 0; i < nodes; ++i) labels[i] = numbers[state.target[labels[i]]];
  *community_count = kept;
  return kStatusOk;
}
