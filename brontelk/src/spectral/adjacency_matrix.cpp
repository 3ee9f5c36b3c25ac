/*
 * Builds compressed rows with 32-bit starts over a compact adjacency, borrowing its far-node and
 * length arrays unless some row names a node twice. The build takes the adjacency over, narrows
 * its offsets and scans for a repeat; only when one is found does the merge run, with the same
 * scratch array, and rewrite the starts. The accessors choose between borrowed and merged arrays
 * by one flag.
 */
#include "brontelk/src/spectral/adjacency_matrix.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// place[v] is where far node v went in the row being read, or lies before
// that row's start; positions only grow, so it is never cleared.
bool has_repeats(int32_t n, const int64_t* offsets, const int32_t* far, int32_t* place) {
  std::fill(place, place + n, -1);
  for (int32_t i = 0; i < n; ++i) {
    const int64_t row = offsets[i];
    for (int64_t e = row; e < offsets[i + 1]; ++e) {
      // With row 0 holding nodes 1, 2 and row 1 holding node 1, place[1] is 0 when row 1 begins at
      // 2, so it counts as unseen.
      if (place[far[e]] >= row) return true;
      place[far[e]] = static_cast<int32_t>(e);
    }
  }
  return false;
}

}  // namespace

int32_t AdjacencyMatrix::build(CompactAdjacency&& adjacency, HostPool* pool) {
  release();
  adjacency_ = std::move(adjacency);
  const int32_t n = adjacency_.node_count();
  // This bound keeps the narrowing casts of offsets and scratch positions from overflowing. The
  // adjacency is already moved in, so a failed build does not give it back.
  if (pool == nullptr || adjacency_.entry_count() > std::numeric_limits<int32_t>::max()) {
    release();
    return kStatusBadArgument;
  }
  // Set before the first allocation, because release frees the arrays only when the pool is known.
  pool_ = pool;
  starts_ = host_pool_alloc_array<int32_t>(pool, int64_t{n} + 1, false);
  HostBlockGuard place_block(pool, host_pool_alloc_array<int32_t>(pool, n, false));
  if (starts_ == nullptr || !place_block) {
    release();
    return kStatusOutOfMemory;
  }
  const int64_t* offsets = adjacency_.offsets();
  for (int32_t i = 0; i <= n; ++i) starts_[i] = static_cast<int32_t>(offsets[i]);
  auto* place = static_cast<int32_t*>(place_block.get());
  if (!has_repeats(n, offsets, adjacency_.far(), place)) return kStatusOk;
  const int32_t code = merge_repeats(pool, place);
  if (code != kStatusOk) release();
  return code;
}

// Each repeated place added into its first one, in entry order, with the
// rows' starts moved down over the places taken out; place is n int32 of
// scratch.
int32_t AdjacencyMatrix::merge_repeats(HostPool* pool, int32_t* place) {
  const int32_t n = adjacency_.node_count();
  const int64_t entries = adjacency_.entry_count();
  const double* lengths = adjacency_.lengths();
  indexes_ = host_pool_alloc_array<int32_t>(pool, entries, false);
  counts_ = host_pool_alloc_array<double>(pool, entries, false);
  if (lengths != nullptr) lengths_ = host_pool_alloc_array<double>(pool, entries, false);
  if (indexes_ == nullptr || counts_ == nullptr || (lengths != nullptr && lengths_ == nullptr)) {
    return kStatusOutOfMemory;
  }
  merged_ = true;
  // The scan left positions in the old numbering, which could pass for places of the merged rows.
  std::fill(place, place + n, -1);
  const int64_t* offsets = adjacency_.offsets();
  const int32_t* far = adjacency_.far();
  int32_t cursor = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t row = cursor;
    starts_[i] = row;
    for (int64_t e = offsets[i]; e < offsets[i + 1]; ++e) {
      const int32_t v = far[e];
      // A row with nodes 4, 7, 4 and lengths 2, 3, 5 becomes nodes 4, 7 with counts 2, 1 and
      // lengths 7, 3; the next row starts two places on, not three.
      if (place[v] >= row) {
        counts_[place[v]] += 1.0;
        if (lengths_ != nullptr) lengths_[place[v]] += lengths[e];
        continue;
      }
      place[v] = cursor;
      indexes_[cursor] = v;
      counts_[cursor] = 1.0;
      if (lengths_ != nullptr) lengths_[cursor] = lengths[e];
      ++cursor;
    }
  }
  starts_[n] = cursor;
  return kStatusOk;
}

void AdjacencyMatrix::release() {
  if (pool_ != nullptr) {
    host_pool_release(pool_, starts_);
    host_pool_release(pool_, indexes_);
    host_pool_release(pool_, counts_);
    host_pool_release(pool_, lengths_);
  }
  pool_ = nullptr;
  merged_ = false;
  adjacency_.release();
}
