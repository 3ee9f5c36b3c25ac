// A one-machine run state turned into one grid process's: the captains
// share the nodes in runs of consecutive numbers, each keeping only the
// adjacency records of its own nodes (rebuilt into pages of its workers'
// own pools); the general keeps none. Labels and everything per node stay
// whole, as every grid process holds them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "commlib/base/adjacency_page.h"
#include "community/state/comm_app.h"
#include "host/host_kernel.h"

struct GridSlice {
  int32_t first = 0;
  int32_t count = 0;
};

// Captain r's run when n nodes are shared as evenly as can be; none for the general.
inline GridSlice grid_slice_of(int32_t n, int32_t captains, int32_t rank) {
  if (rank >= captains) return {n, 0};
  const int32_t base = n / captains;
  const int32_t extra = n % captains;
  return {rank * base + std::min(rank, extra), base + (rank < extra ? 1 : 0)};
}

namespace grid_slice_detail {

struct KeptRecord {
  int32_t node;
  std::vector<int32_t> neighbours;
  std::vector<double> weights;
};

// One page holding the records, in a pool of its own as the page build makes them.
inline bool repage(AdjacencyPageList* list, const std::vector<KeptRecord>& records) {
  int64_t bytes = 8;
  for (const KeptRecord& r : records) bytes += AdjacencyRecord_Bytes(static_cast<int64_t>(r.neighbours.size()));
  HostPool* pool = host_create_pool_flagged(HostKernel_Get(), nullptr, "CreateMemPage", 0x10000001);
  if (pool == nullptr) return false;
  auto* page = static_cast<AdjacencyPage*>(host_pool_alloc(pool, kAdjacencyPageHead + bytes, true));
  if (page == nullptr) {
    host_pool_destroy(pool);
    return false;
  }
  page->data = reinterpret_cast<uint8_t*>(page) + kAdjacencyPageHead;
  page->record_count = static_cast<int32_t>(records.size());
  uint8_t* cursor = reinterpret_cast<uint8_t*>(page) + sizeof(AdjacencyPage);
  for (const KeptRecord& r : records) {
    const auto t = static_cast<int32_t>(r.neighbours.size());
    auto* words = reinterpret_cast<int32_t*>(cursor);
    words[0] = r.node;
    words[1] = t;
    std::copy(r.neighbours.begin(), r.neighbours.end(), words + 2);
    std::copy(r.weights.begin(), r.weights.end(), reinterpret_cast<double*>(cursor + AdjacencyRecord_WeightOffset(t)));
    cursor += AdjacencyRecord_Bytes(t);
  }
  if (list->pool != nullptr) host_pool_destroy(list->pool);
  *list = AdjacencyPageList{pool, 1, static_cast<int32_t>(bytes), page, page};
  return true;
}

}  // namespace grid_slice_detail

// Makes the state the given process's of a grid of `captains` captains. The
// role goes back to the soloist's with restore_soloist before the run ends,
// so that the driver frees the pages.
inline bool keep_grid_slice(CommApp& app, int32_t rank, int32_t captains) {
  const GridSlice slice = grid_slice_of(app.nodes, captains, rank);
  app.role = rank == captains ? kRoleGeneral : kRoleCaptain;
  app.own_rank = rank;
  app.general_rank = captains;
  CommEngineState& s = app.engine_state;
  s.first_node_id = slice.first;
  s.local_nodes = slice.count;
  for (int32_t k = 0; k < app.thread_count; ++k) {
    std::vector<grid_slice_detail::KeptRecord> kept;
    forEachNodeRecord(s.page_lists[k], [&](const AdjacencyRecord& r) {
      if (r.node < slice.first || r.node >= slice.first + slice.count) return;
      kept.push_back({r.node, {r.neighbours, r.neighbours + r.count}, {r.weights, r.weights + r.count}});
    });
    if (!grid_slice_detail::repage(&s.page_lists[k], kept)) return false;
    s.thread_first_node[k] = kept.empty() ? 0 : kept.front().node - slice.first;
    s.thread_last_node[k] = kept.empty() ? -1 : kept.back().node - slice.first;
  }
  return true;
}

inline void restore_soloist(CommApp& app) {
  app.role = kRoleSoloist;
  app.engine_state.first_node_id = 0;
  app.engine_state.local_nodes = app.nodes;
}
