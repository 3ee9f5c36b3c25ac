/*
 * Sends a run's group statistics, progress and outcome over the host's grid as 32-bit integers,
 * and does nothing without a binding. The counts are summed at the root once per run, guarded by a
 * flag, and the end message triggers them with zeros if they were never sent. Messages start with
 * the sender's rank and a code that tells their kind.
 */
#include "brontelk/src/centrality_groups/centr_group_grid.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "host/host_grid.h"
#include "host/status.h"

namespace {

constexpr int32_t kSizeClassBounds[] = {2, 10, 100, 1000, 10000, 100000, std::numeric_limits<int32_t>::max()};
constexpr int32_t kSizeClasses = static_cast<int32_t>(std::size(kSizeClassBounds));
constexpr int32_t kProgressCode = 4;
constexpr int32_t kInterruptedCode = 5;
constexpr int32_t kEndCode = 7;

// Finds the first bound not below the size: 2 gives class 0, 3 and 10 give class 1, 11 gives class
// 2. The last bound is the largest int32, so the search cannot run off the end and the index fits
// the counts array.
int32_t size_class(int32_t size) {
  const auto* bound = std::lower_bound(std::begin(kSizeClassBounds), std::end(kSizeClassBounds), size);
  return static_cast<int32_t>(bound - std::begin(kSizeClassBounds));
}

// The root reads 32-bit values: a larger count is sent at its limit.
int32_t clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CentrGroupGrid::send_counts(const IntPair* groups, int32_t count) {
  if (grid_ == nullptr || counts_sent_) return;
  counts_sent_ = true;
  int32_t classes[kSizeClasses] = {};
  int32_t nonempty = 0;
  for (int32_t g = 0; g < count; ++g) {
    if (groups[g].second < 1) continue;
    ++nonempty;
    ++classes[size_class(groups[g].second)];
  }
  // A reduction that fails cannot be mended here; the run's own outcome does not depend on it.
  host_grid_sum_at_root(grid_, &nonempty, 1);
  // The two sums must keep this order and these lengths, since the calls of all ranks are combined
  // with each other.
  host_grid_sum_at_root(grid_, classes, kSizeClasses);
}

// Stops at the first failed send without telling the caller, so the root may receive only the
// front of a message.
void CentrGroupGrid::send_values(std::initializer_list<int32_t> values) const {
  int32_t rank = 0;
  if (host_grid_own_rank(grid_, &rank) != kStatusOk) return;
  if (host_grid_send_int(grid_, rank, rank) != kStatusOk) return;
  for (int32_t value : values)
    if (host_grid_send_int(grid_, value, rank) != kStatusOk) return;
}

void CentrGroupGrid::send_progress(int64_t done) const {
  if (grid_ != nullptr) send_values({kProgressCode, clamp32(done)});
}

void CentrGroupGrid::send_end(int32_t status, int32_t groups) {
  if (grid_ == nullptr) return;
  // With a count of 0 the null list is not read; if counts were already sent, the call returns at
  // once.
  send_counts(nullptr, 0);
  if (status == kStatusInterrupted)
    send_values({kInterruptedCode});
  else
    send_values({kEndCode, status, groups});
}
