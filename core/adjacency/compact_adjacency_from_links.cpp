#include <algorithm>
#include <limits>

#include "core/adjacency/compact_adjacency.h"
#include "core/graph/graph.h"
#include "core/graph/link_keys.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

// A counting sort of the entries by node into a block of link keys, each
// node's keys sorted into adjacency order, and of each run the link
// Graph_AddLink would keep written out as the entry's far node.
int32_t CompactAdjacency::build_from_links(HostPool* pool, int32_t node_count, int32_t type, bool parallel,
                                           int64_t count, const int32_t* from, const int32_t* to) {
  release();
  if (pool == nullptr || node_count < 0 || count < 0 || count > std::numeric_limits<int32_t>::max() ||
      (count > 0 && (from == nullptr || to == nullptr))) {
    return kStatusBadArgument;
  }
  for (int64_t i = 0; i < count; ++i) {
    if (from[i] < 0 || from[i] >= node_count || to[i] < 0 || to[i] >= node_count) return kStatusBadArgument;
  }
  pool_ = pool;
  node_count_ = node_count;
  direction_ = AdjacencyDirection::every_entry;
  const bool both_ends = type != kGraphDirected;
  int64_t entries = 0;
  for (int64_t i = 0; i < count; ++i) entries += both_ends && from[i] != to[i] ? 2 : 1;
  int32_t status = allocate(entries, CompactAdjacencyRequest{});
  HostBlockGuard key_block(pool, host_pool_alloc(pool, static_cast<size_t>(std::max<int64_t>(entries, 1)) * sizeof(uint64_t), false));
  if (status != kStatusOk || !key_block) {
    release();
    return kStatusOutOfMemory;
  }
  auto* keys = static_cast<uint64_t*>(key_block.get());

  // offsets_[v + 1] counts node v's entries, then becomes where they start.
  int64_t* next = offsets_ + 1;
  std::fill(offsets_, offsets_ + node_count + 1, 0);
  for (int64_t i = 0; i < count; ++i) {
    ++next[from[i]];
    if (both_ends && from[i] != to[i]) ++next[to[i]];
  }
  int64_t start = 0;
  for (int32_t v = 0; v < node_count; ++v) {
    const int64_t degree = next[v];
    next[v] = start;
    start += degree;
  }
  for (int64_t i = 0; i < count; ++i) {
    keys[next[from[i]]++] = LinkKey_Make(to[i], i);
    if (both_ends && from[i] != to[i]) keys[next[to[i]]++] = LinkKey_Make(from[i], i);
  }
  // next[v] is now the end of node v's keys, the start of node v + 1's.
  int64_t cursor = 0;
  int64_t begin = 0;
  for (int32_t v = 0; v < node_count; ++v) {
    const int64_t end = next[v];
    offsets_[v] = cursor;
    uint64_t* node_keys = keys + begin;
    const auto size = static_cast<int32_t>(end - begin);
    std::sort(node_keys, node_keys + size);
    LinkKeys_ForEachRun(node_keys, size, parallel,
                        [&](int32_t, int32_t run_end) { far_[cursor++] = LinkKey_Far(node_keys[run_end - 1]); });
    begin = end;
  }
  offsets_[node_count] = cursor;
  entry_count_ = cursor;
  shrink_to(cursor);
  return kStatusOk;
}
