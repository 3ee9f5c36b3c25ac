/*
 * Builds a compressed adjacency by counting sort. Counts per node become list starts, link indexes
 * are placed in link order, and a last sweep turns each index into a neighbour and a weight while
 * summing the degrees. Both passes over the links skip self-links and must agree on that, or the
 * lists would not match their counted lengths.
 */
#include "commlib/subsolver/sub_adjacency.h"

#include "community/multilevel/first_phase.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// Frees the two temporaries of the build on every exit.
struct PoolBlocks {
  HostPool* pool;
  int64_t* counts = nullptr;
  int64_t* lists = nullptr;
  ~PoolBlocks() {
    if (counts != nullptr) host_pool_free(pool, counts);
    if (lists != nullptr) host_pool_free(pool, lists);
  }
};

}  // namespace

int32_t buildAdjacency(CommApp* app, int32_t nodes, int64_t links, const int32_t* from, const int32_t* to,
                       const double* weights) {
  HostPool* pool = app->run_pool;
  CommEngineState& state = app->engine_state;
  PoolBlocks blocks{pool};
  // counts[i + 1] ends as the start of node i + 1's list.
  if (!pool_array(pool, int64_t{nodes} + 1, true, &blocks.counts)) return kStatusOutOfMemory;
  int64_t entries = 0;
  for (int64_t l = 0; l < links; ++l) {
    if (from[l] == to[l]) continue;
    ++blocks.counts[from[l] + 1];
    ++blocks.counts[to[l] + 1];
    entries += 2;
  }
  int64_t max_degree = 0;
  for (int32_t i = 0; i < nodes; ++i) {
    const int64_t degree = blocks.counts[i + 1];
    if (degree > max_degree) max_degree = degree;
    app->node_records[i].item_count = static_cast<int32_t>(degree);
    // Links 0-1 and 1-2 over three nodes give counts 0, 1, 2, 1, which sum to the starts 0, 1, 3,
    // 4.
    blocks.counts[i + 1] += blocks.counts[i];
  }
  if (!pool_array(pool, entries, false, &blocks.lists) ||
      !pool_array(pool, int64_t{nodes} + 1, false, &state.adjacency_offsets) ||
      !pool_array(pool, entries, false, &state.adjacency_neighbours) ||
      !pool_array(pool, entries, false, &state.adjacency_weights))
    return kStatusOutOfMemory;
  // Copied before the fill below, which moves each start on to the end of its list.
  for (int32_t i = 0; i <= nodes; ++i) state.adjacency_offsets[i] = blocks.counts[i];
  for (int64_t l = 0; l < links; ++l) {
    if (from[l] == to[l]) continue;
    blocks.lists[blocks.counts[from[l]]++] = l;
    blocks.lists[blocks.counts[to[l]]++] = l;
  }
  app->total_weight = 0.0;
  for (int32_t i = 0; i < nodes; ++i) {
    double degree = 0.0;
    for (int64_t e = state.adjacency_offsets[i]; e < state.adjacency_offsets[i + 1]; ++e) {
      const int64_t l = blocks.lists[e];
      const double w = weights != nullptr ? weights[l] : 1.0;
      state.adjacency_neighbours[e] = from[l] == i ? to[l] : from[l];
      state.adjacency_weights[e] = w;
      degree += w;
    }
    app->node_records[i].weighted_degree = degree;
    // Every kept link is added at both ends, so the total is twice the summed link weight.
    app->total_weight += degree;
  }
  app->max_degree = static_cast<int32_t>(max_degree);
  NeighbourCommunity* scratch = nullptr;
  // A node has at most as many neighbouring communities as entries, so the largest degree is room
  // enough.
  if (!pool_array(pool, max_degree, false, &scratch)) return kStatusOutOfMemory;
  app->neighbour_scratch = scratch;
  return kStatusOk;
}
