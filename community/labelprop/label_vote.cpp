#include "community/labelprop/label_vote.h"

#include <cmath>
#include <utility>

#include "community/state/link_bits.h"
#include "community/state/node_items.h"
#include "community/state/pool_array.h"
#include "core/util/random.h"

namespace {

constexpr double kTieTolerance = 1e-6;
constexpr double kRandomRange = 2147483647.0;

// Ascending; the tied labels are few.
void sort_labels(int32_t* labels, int32_t count) {
  for (int32_t i = 1; i < count; ++i)
    for (int32_t j = i; j > 0 && labels[j - 1] > labels[j]; --j) std::swap(labels[j - 1], labels[j]);
}

}  // namespace

bool LabelVote::allocate(HostPool* pool, int32_t nodes, int32_t max_degree) {
  return pool_array(pool, nodes, true, &sums_) && pool_array(pool, nodes, true, &seen_) &&
         pool_array(pool, max_degree, false, &distinct_) && pool_array(pool, max_degree, false, &candidates_);
}

int32_t LabelVote::choose(const CommApp* app, int32_t i, int64_t* random_state) {
  const CommNodeRecord& record = app->node_records[i];
  int32_t distinct = 0;
  for (int32_t k = 0; k < record.item_count; ++k) {
    const int32_t item = record.items[k];
    const int64_t link = item > 0 ? item - 1 : -static_cast<int64_t>(item) - 1;
    if (!LinkBits_Test(app->link_alive, link)) continue;
    const int32_t label = app->node_records[NodeItems_Neighbour(item, app->from, app->to)].community;
    if (seen_[label] == 0) {
      seen_[label] = 1;
      distinct_[distinct++] = label;
    }
    sums_[label] += app->weights != nullptr ? app->weights[link] : 1.0;
  }
  if (distinct == 0) return record.community;
  double best = sums_[distinct_[0]];
  for (int32_t d = 1; d < distinct; ++d) best = std::fmax(best, sums_[distinct_[d]]);
  int32_t tied = 0;
  bool keeps_own = false;
  for (int32_t d = 0; d < distinct; ++d) {
    const int32_t label = distinct_[d];
    if (std::fabs(sums_[label] - best) < kTieTolerance) {
      candidates_[tied++] = label;
      keeps_own = keeps_own || label == record.community;
    }
    sums_[label] = 0.0;
    seen_[label] = 0;
  }
  if (keeps_own) return record.community;
  if (tied == 1) return candidates_[0];
  sort_labels(candidates_, tied);
  const uint32_t r = Random_Next(random_state);
  return candidates_[static_cast<int32_t>(std::floor(tied * static_cast<double>(r) / kRandomRange))];
}
