/*
 * Tallies one node's vote in arrays indexed by label value and picks the winner from the sums.
 * allocate has to succeed before choose is called, and choose hands sums_ and seen_ back zeroed,
 * so a vote costs the node's links and not the graph's nodes. The random state advances just when
 * several labels tie and the node's own is not among them.
 */
#include "community/labelprop/label_vote.h"

#include <algorithm>
#include <cmath>

#include "community/state/pool_array.h"
#include "core/util/random.h"
#include "core/util/weight_unit.h"

namespace {

constexpr double kRandomRange = 2147483647.0;
constexpr double kTieWidth = 1e-6;  // in the mean magnitude of the voter's link weights

}  // namespace

bool LabelVote::allocate(HostPool* pool, int32_t nodes, int32_t max_degree) {
  return pool_array(pool, nodes, true, &sums_) && pool_array(pool, nodes, true, &seen_) &&
         pool_array(pool, max_degree, false, &distinct_) && pool_array(pool, max_degree, false, &candidates_);
}

int32_t LabelVote::choose(const LabelGraph& graph, const int32_t* labels, int32_t i, int64_t* random_state) {
  const int32_t own = labels[i];
  int32_t distinct = 0;
  double magnitudes = 0.0;
  for (int64_t e = graph.offsets[i]; e < graph.offsets[i + 1]; ++e) {
    const int32_t label = labels[graph.neighbours[e]];
    if (seen_[label] == 0) {
      seen_[label] = 1;
      distinct_[distinct++] = label;
    }
    const double weight = graph.weights != nullptr ? graph.weights[e] : 1.0;
    sums_[label] += weight;
    magnitudes += std::fabs(weight);
  }
  // Without this return the maximum below would start from an unset distinct_[0].
  if (distinct == 0) return own;
  const double tie_width =
      kTieWidth * WeightUnit_OfMean(magnitudes, static_cast<double>(graph.offsets[i + 1] - graph.offsets[i]));
  double best = sums_[distinct_[0]];
  for (int32_t d = 1; d < distinct; ++d) best = std::fmax(best, sums_[distinct_[d]]);
  int32_t tied = 0;
  bool keeps_own = false;
  for (int32_t d = 0; d < distinct; ++d) {
    const int32_t label = distinct_[d];
    if (std::fabs(sums_[label] - best) < tie_width) {
      candidates_[tied++] = label;
      keeps_own = keeps_own || label == own;
    }
    // Clearing goes through distinct_, which names every entry this vote touched.
    sums_[label] = 0.0;
    seen_[label] = 0;
  }
  if (keeps_own) return own;
  if (tied == 1) return candidates_[0];
  // A hub's first vote ties all its neighbours: thousands of candidates.
  std::sort(candidates_, candidates_ + tied);
  const uint32_t r = Random_Next(random_state);
  // Scales r to an index: with 3 tied and r = 1500000000, 3 * r / 2147483647 is 2.09, so index 2.
  return candidates_[static_cast<int32_t>(std::floor(tied * static_cast<double>(r) / kRandomRange))];
}
