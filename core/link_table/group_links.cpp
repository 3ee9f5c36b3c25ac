#include "core/link_table/group_links.h"

#include <algorithm>

#include "core/containers/int_vector.h"
#include "core/link_table/link_table.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// A candidate link that stays out of the group's links.
constexpr int32_t kSkipped = 1;
constexpr int64_t kLookahead = 16;

struct Gathering {
  const GraphLinkTable* table;
  const int32_t* labels;
  int32_t group;
  const int32_t* new_index;
  int32_t group_nodes;
  const IntVector* link_list;
  bool skip_self_links;

  // Candidate c checked: kSkipped, a refusal, or 0 after appending it to links (when given).
  int32_t candidate(int64_t c, GroupLinks* links) const {
    const int64_t k = link_list != nullptr ? link_list->items[c] : c;
    if (k < 0 || k >= table->link_count) return kStatusBadArgument;
    const int32_t from = table->from[k];
    const int32_t to = table->to[k];
    if (from < 0 || from >= table->node_count || to < 0 || to >= table->node_count) return kStatusBadArgument;
    if (link_list == nullptr && (labels[from] != group || labels[to] != group)) return kSkipped;
    if (skip_self_links && from == to) return kSkipped;
    // A listed link leaving the group would find a stale new index, which
    // would otherwise grow the subgraph.
    const int32_t a = new_index[from];
    const int32_t b = new_index[to];
    if (a < 0 || a >= group_nodes || b < 0 || b >= group_nodes) return kStatusBadArgument;
    if (links != nullptr) {
      links->from[links->count] = a;
      links->to[links->count] = b;
      links->rows[links->count] = k;
      ++links->count;
    }
    return kStatusOk;
  }
};

}  // namespace

int32_t GroupLinks_Gather(GroupLinks* links, HostPool* pool, const GraphLinkTable* table, const int32_t* labels,
                          int32_t group, const int32_t* new_index, int32_t group_nodes, const IntVector* link_list,
                          bool skip_self_links) {
  *links = GroupLinks{};
  const Gathering gathering{table, labels, group, new_index, group_nodes, link_list, skip_self_links};
  // A list bounds the count at once; a scan of the whole table counts first.
  int64_t bound = 0;
  if (link_list != nullptr) {
    bound = link_list->count;
  } else {
    for (int64_t c = 0; c < table->link_count; ++c) {
      const int32_t status = gathering.candidate(c, nullptr);
      if (status == kSkipped) continue;
      if (status != kStatusOk) return status;
      ++bound;
    }
  }
  const size_t entries = static_cast<size_t>(std::max<int64_t>(bound, 1));
  links->pool = pool;
  links->from = static_cast<int32_t*>(host_pool_alloc(pool, entries * sizeof(int32_t), false));
  links->to = static_cast<int32_t*>(host_pool_alloc(pool, entries * sizeof(int32_t), false));
  links->rows = static_cast<int64_t*>(host_pool_alloc(pool, entries * sizeof(int64_t), false));
  if (links->from == nullptr || links->to == nullptr || links->rows == nullptr) {
    GroupLinks_Free(links);
    return kStatusOutOfMemory;
  }
  const int64_t candidates = link_list != nullptr ? link_list->count : table->link_count;
  for (int64_t c = 0; c < candidates; ++c) {
    // A list's links lie anywhere in the table: ask for their ends ahead.
    if (link_list != nullptr && c + kLookahead < candidates) {
      const int64_t ahead = link_list->items[c + kLookahead];
      if (ahead >= 0 && ahead < table->link_count) {
        __builtin_prefetch(table->from + ahead);
        __builtin_prefetch(table->to + ahead);
      }
    }
    const int32_t status = gathering.candidate(c, links);
    if (status == kSkipped || status == kStatusOk) continue;
    GroupLinks_Free(links);
    return status;
  }
  return kStatusOk;
}

void GroupLinks_Free(GroupLinks* links) {
  if (links->pool != nullptr) {
    for (void* block : {static_cast<void*>(links->from), static_cast<void*>(links->to), static_cast<void*>(links->rows)})
      if (block != nullptr) host_pool_free(links->pool, block);
  }
  *links = GroupLinks{};
}
