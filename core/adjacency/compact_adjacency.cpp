#include "core/adjacency/compact_adjacency.h"

#include <algorithm>
#include <cstring>

#include "core/containers/attr_offset.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/link_length.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// A smaller block for an array filled only in part; the larger one stays
// when the pool cannot give it.
template <typename T>
void shrink(HostPool* pool, T*& block, int64_t count) {
  if (block == nullptr) return;
  void* smaller = host_pool_realloc(pool, block, static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(T));
  if (smaller != nullptr) block = static_cast<T*>(smaller);
}

constexpr int32_t kLinkLookahead = 16;
constexpr int32_t kNodeLookahead = 8;

// Walks the adjacency entries of every node in order, a given number of
// entries ahead of the caller, handing each entry's link to an action.
template <typename Action>
class EntryCursor {
 public:
  EntryCursor(GraphNode* const* nodes, int32_t n, int32_t lead, Action action)
      : nodes_(nodes), n_(n), action_(action) {
    for (int32_t k = 0; k < lead; ++k) step();
  }
  void step() {
    while (v_ < n_ && i_ >= nodes_[v_]->link_count) {
      ++v_;
      i_ = 0;
    }
    if (v_ < n_) action_(nodes_[v_]->adjacency[i_++]);
  }

 private:
  GraphNode* const* nodes_;
  int32_t n_;
  Action action_;
  int32_t v_ = 0;
  int32_t i_ = 0;
};

// Which of a node's entries a direction keeps, read from the entry's link.
enum class Keep { every, not_ending_here, not_starting_here };

Keep keep_rule(AdjacencyDirection direction, int32_t type) {
  if (type != kGraphDirectedBoth) return Keep::every;
  if (direction == AdjacencyDirection::out) return Keep::not_ending_here;
  if (direction == AdjacencyDirection::in) return Keep::not_starting_here;
  return Keep::every;
}

}  // namespace

int32_t CompactAdjacency::allocate(int64_t entries, const CompactAdjacencyRequest& request) {
  offsets_ = host_pool_alloc_array<int64_t>(pool_, static_cast<int64_t>(node_count_) + 1, false);
  far_ = host_pool_alloc_array<int32_t>(pool_, entries, false);
  if (request.serials) serials_ = host_pool_alloc_array<int64_t>(pool_, entries, false);
  if (request.lengths != AdjacencyLengths::none) lengths_ = host_pool_alloc_array<double>(pool_, entries, false);
  capacity_ = entries;
  const bool missing = offsets_ == nullptr || far_ == nullptr || (request.serials && serials_ == nullptr) ||
                       (request.lengths != AdjacencyLengths::none && lengths_ == nullptr);
  return missing ? kStatusOutOfMemory : kStatusOk;
}

void CompactAdjacency::shrink_to(int64_t entries) {
  if (entries >= capacity_) return;
  shrink(pool_, far_, entries);
  shrink(pool_, serials_, entries);
  shrink(pool_, lengths_, entries);
  capacity_ = entries;
}

int32_t CompactAdjacency::fill_from_graph(const Graph* graph, const CompactAdjacencyRequest& request) {
  const int32_t n = node_count_;
  GraphNode* const* nodes = graph->nodes;
  int64_t total = 0;
  for (int32_t v = 0; v < n; ++v) total += nodes[v]->link_count;
  int32_t status = allocate(total, request);
  if (status != kStatusOk) return status;

  const Keep keep = keep_rule(request.direction, Graph_GetType(graph));
  const LinkLength length(graph, request.lengths == AdjacencyLengths::weight2);
  const int64_t serial_offset = AttrLayout_SlotOffset(graph->link_layout, kLinkAttrSerial, sizeof(int64_t));
  // Link records and far nodes lie anywhere in memory: two cursors running
  // ahead of the fill ask for the records of the entries to come, across
  // node boundaries, so the reads overlap instead of waiting one by one.
  EntryCursor links_ahead(nodes, n, kLinkLookahead, [](const GraphLink* link) { __builtin_prefetch(link); });
  EntryCursor nodes_ahead(nodes, n, kNodeLookahead, [](const GraphLink* link) {
    __builtin_prefetch(link->from);
    __builtin_prefetch(link->to);
  });
  int64_t cursor = 0;
  for (int32_t v = 0; v < n; ++v) {
    offsets_[v] = cursor;
    const GraphNode* node = nodes[v];
    GraphLink* const* adjacency = node->adjacency;
    const int32_t degree = node->link_count;
    for (int32_t i = 0; i < degree; ++i) {
      links_ahead.step();
      nodes_ahead.step();
      const GraphLink* link = adjacency[i];
      if (keep == Keep::not_ending_here && link->to == node) continue;
      if (keep == Keep::not_starting_here && link->from == node) continue;
      const int32_t other = (link->from == node ? link->to : link->from)->index;
      // Far ends index every search's arrays: a host graph's stray index stops here.
      if (other < 0 || other >= n) return kStatusBadArgument;
      far_[cursor] = other;
      if (serials_ != nullptr) {
        serials_[cursor] = serial_offset != kNoAttrOffset && link->row != nullptr
                               ? Attr_Read<int64_t>(link->row, serial_offset)
                               : 0;
      }
      if (lengths_ != nullptr) lengths_[cursor] = length(link);
      ++cursor;
    }
  }
  offsets_[n] = cursor;
  entry_count_ = cursor;
  shrink_to(cursor);
  return kStatusOk;
}

// Counting sort of the out-entries by far end: node u's entries are visited
// in index order, so every in-list comes out ordered by u and, among
// parallel links, in u's own order.
int32_t CompactAdjacency::transpose_from(const CompactAdjacency& out, const CompactAdjacencyRequest& request) {
  const int32_t n = node_count_;
  const int64_t entries = out.entry_count_;
  int32_t status = allocate(entries, request);
  if (status != kStatusOk) return status;
  HostBlockGuard next_block(pool_, host_pool_alloc_array<int64_t>(pool_, n, false));
  if (!next_block) return kStatusOutOfMemory;
  auto* next = static_cast<int64_t*>(next_block.get());

  std::fill(offsets_, offsets_ + n + 1, 0);
  for (int64_t e = 0; e < entries; ++e) ++offsets_[out.far_[e] + 1];
  for (int32_t v = 0; v < n; ++v) offsets_[v + 1] += offsets_[v];
  std::copy(offsets_, offsets_ + n, next);
  for (int32_t u = 0; u < n; ++u) {
    for (int64_t e = out.offsets_[u]; e < out.offsets_[u + 1]; ++e) {
      const int64_t position = next[out.far_[e]]++;
      far_[position] = u;
      if (serials_ != nullptr) serials_[position] = out.serials_[e];
      if (lengths_ != nullptr) lengths_[position] = out.lengths_[e];
    }
  }
  entry_count_ = entries;
  return kStatusOk;
}

int32_t CompactAdjacency::build(const Graph* graph, HostPool* pool, const CompactAdjacencyRequest& request) {
  release();
  if (graph == nullptr || pool == nullptr || graph->node_count < 0 ||
      (graph->node_count > 0 && graph->nodes == nullptr)) {
    return kStatusBadArgument;
  }
  pool_ = pool;
  node_count_ = graph->node_count;
  direction_ = request.direction;
  int32_t status = kStatusOk;
  if (request.direction == AdjacencyDirection::in && Graph_GetType(graph) == kGraphDirected) {
    // Type 1 lists links at their from node only: the in-lists come from the out-lists.
    CompactAdjacency out;
    CompactAdjacencyRequest out_request = request;
    out_request.direction = AdjacencyDirection::out;
    status = out.build(graph, pool, out_request);
    if (status == kStatusOk) status = transpose_from(out, request);
  } else {
    status = fill_from_graph(graph, request);
  }
  if (status != kStatusOk) release();
  return status;
}

void CompactAdjacency::release() {
  if (pool_ != nullptr) {
    host_pool_release(pool_, offsets_);
    host_pool_release(pool_, far_);
    host_pool_release(pool_, serials_);
    host_pool_release(pool_, lengths_);
  }
  pool_ = nullptr;
  node_count_ = 0;
  entry_count_ = 0;
  capacity_ = 0;
}

void CompactAdjacency::take_from(CompactAdjacency& other) {
  pool_ = other.pool_;
  node_count_ = other.node_count_;
  direction_ = other.direction_;
  entry_count_ = other.entry_count_;
  capacity_ = other.capacity_;
  offsets_ = other.offsets_;
  far_ = other.far_;
  serials_ = other.serials_;
  lengths_ = other.lengths_;
  other.pool_ = nullptr;
  other.offsets_ = nullptr;
  other.far_ = nullptr;
  other.serials_ = nullptr;
  other.lengths_ = nullptr;
  other.release();
}
