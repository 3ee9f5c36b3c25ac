#include "core/graph/graph_bulk_links.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_link_records.h"
#include "core/graph/link_keys.h"
#include "core/settings/ext_settings.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// While the adjacencies are sorted, each of their slots holds a link key
// instead of a link pointer.
uint64_t* keys_of(GraphNode* node) { return reinterpret_cast<uint64_t*>(node->adjacency); }

class BulkBuild {
 public:
  BulkBuild(Graph* graph, int64_t count, const int32_t* from, const int32_t* to)
      : graph_(graph), pool_(graph->settings->pool), count_(count), from_(from), to_(to) {
    listed_at_both_ends_ = Graph_GetType(graph) != kGraphDirected;
    parallel_ = graph->build_options != nullptr && graph->build_options->parallel_links != 0;
  }

  // Node indexes checked and the nodes grown, link by link as Graph_AddLink grows them.
  int32_t grow_nodes() {
    for (int64_t i = 0; i < count_; ++i) {
      const int32_t a = from_[i];
      const int32_t b = to_[i];
      const int64_t needed = static_cast<int64_t>(std::max(a, b)) + 1;
      if (a < 0 || b < 0 || needed > INT32_MAX) {
        Graph_ReportRefusedLink(graph_, a, b);
        return kStatusBadArgument;
      }
      if (needed > graph_->node_count) {
        const int32_t status = Graph_GrowNodes(graph_, static_cast<int32_t>(needed));
        if (status != kStatusOk) return status;
      }
    }
    return kStatusOk;
  }

  // Each node's adjacency, made once at the size its listed entries need,
  // holding their keys in list order. The keys are scattered through a
  // table of the arrays and their fill counts, which stays in cache, rather
  // than through the node records.
  int32_t place_keys() {
    const int32_t n = graph_->node_count;
    const size_t nodes = static_cast<size_t>(std::max(n, 1));
    HostBlockGuard fill_block(pool_, host_pool_alloc(pool_, sizeof(int64_t) * nodes, true));
    HostBlockGuard array_block(pool_, host_pool_alloc(pool_, sizeof(uint64_t*) * nodes, false));
    if (!fill_block || !array_block) return kStatusOutOfMemory;
    auto* fill = static_cast<int64_t*>(fill_block.get());
    auto* arrays = static_cast<uint64_t**>(array_block.get());
    for (int64_t i = 0; i < count_; ++i) {
      ++fill[from_[i]];
      if (listed_at_both_ends_ && from_[i] != to_[i]) ++fill[to_[i]];
    }
    // No node is listed more often than there are links, so every count fits its 32-bit field.
    for (int32_t v = 0; v < n; ++v) {
      GraphNode* node = graph_->nodes[v];
      node->link_count = static_cast<int32_t>(fill[v]);
      arrays[v] = nullptr;
      fill[v] = 0;
      if (node->link_count == 0) continue;
      const int64_t capacity = GraphAdjacency_CapacityFor(node->link_count);
      node->adjacency = static_cast<GraphLink**>(
          host_pool_alloc(pool_, static_cast<size_t>(capacity) * sizeof(GraphLink*), true));
      if (node->adjacency == nullptr) return kStatusOutOfMemory;
      node->adjacency_capacity = static_cast<int32_t>(capacity);
      arrays[v] = keys_of(node);
    }
    for (int64_t i = 0; i < count_; ++i) {
      const int32_t a = from_[i];
      const int32_t b = to_[i];
      arrays[a][fill[a]++] = LinkKey_Make(b, i);
      if (listed_at_both_ends_ && a != b) arrays[b][fill[b]++] = LinkKey_Make(a, i);
    }
    return kStatusOk;
  }

  // Sorts every adjacency; of each run of keys Graph_AddLink keeps one link,
  // the others are repeats. source_[i] of a kept link is the list entry its
  // values come from.
  void sort_and_find_repeats(RepeatedLinkValues repeats) {
    for (int32_t v = 0; v < graph_->node_count; ++v) {
      GraphNode* node = graph_->nodes[v];
      uint64_t* keys = keys_of(node);
      std::sort(keys, keys + node->link_count);
      LinkKeys_ForEachRun(keys, node->link_count, parallel_, [&](int32_t first, int32_t end) {
        const int64_t kept = LinkKey_Index(keys[end - 1]);
        source_[kept] = repeats == RepeatedLinkValues::first ? kept : LinkKey_Index(keys[first]);
        for (int32_t r = first; r < end - 1; ++r) source_[LinkKey_Index(keys[r])] = kRepeat;
      });
    }
  }

  // Link records of the kept links in list order, as Graph_AddLink makes
  // them, their values written; link_[i] then holds entry i's link.
  int32_t make_links(GraphLinkValueWriter write, void* context) {
    for (int64_t i = 0; i < count_; ++i) {
      if (source_[i] == kRepeat) continue;
      int32_t status = kStatusOk;
      GraphLink* link = Graph_NewLinkRecord(graph_, from_[i], to_[i], &status);
      if (status != kStatusOk) return status;
      if (write != nullptr) write(link, graph_, source_[i], context);
      link_[i] = link;
    }
    return kStatusOk;
  }

  // Keys become link pointers, repeats drop out, and an adjacency that lost
  // entries shrinks to the capacity its kept entries would have reached.
  int32_t fill_adjacencies() {
    for (int32_t v = 0; v < graph_->node_count; ++v) {
      GraphNode* node = graph_->nodes[v];
      if (node->adjacency == nullptr) continue;
      const uint64_t* keys = keys_of(node);
      int32_t kept = 0;
      for (int32_t i = 0; i < node->link_count; ++i) {
        const int64_t index = LinkKey_Index(keys[i]);
        if (source_[index] != kRepeat) node->adjacency[kept++] = link_[index];
      }
      const int64_t capacity = GraphAdjacency_CapacityFor(kept);
      if (capacity < node->adjacency_capacity) {
        if (kept == 0) {
          host_pool_free(pool_, node->adjacency);
          node->adjacency = nullptr;
        } else if (void* smaller = host_pool_realloc(pool_, node->adjacency,
                                                     static_cast<size_t>(capacity) * sizeof(GraphLink*))) {
          node->adjacency = static_cast<GraphLink**>(smaller);
        } else {
          return kStatusOutOfMemory;
        }
        node->adjacency_capacity = static_cast<int32_t>(capacity);
      }
      node->link_count = kept;
      std::fill(node->adjacency + kept, node->adjacency + node->adjacency_capacity, nullptr);
    }
    return kStatusOk;
  }

  int32_t run(RepeatedLinkValues repeats, GraphLinkValueWriter write, void* context) {
    int32_t status = grow_nodes();
    if (status != kStatusOk) return status;
    // One block holds, per list entry, its value source (or the repeat mark)
    // and then its link.
    HostBlockGuard entries(pool_, host_pool_alloc(pool_, sizeof(int64_t) * static_cast<size_t>(std::max<int64_t>(count_, 1)), false));
    if (!entries) return kStatusOutOfMemory;
    source_ = static_cast<int64_t*>(entries.get());
    link_ = static_cast<GraphLink**>(entries.get());
    status = place_keys();
    if (status != kStatusOk) return status;
    sort_and_find_repeats(repeats);
    status = make_links(write, context);
    if (status != kStatusOk) return status;
    return fill_adjacencies();
  }

 private:
  static constexpr int64_t kRepeat = -1;

  Graph* graph_;
  HostPool* pool_;
  int64_t count_;
  const int32_t* from_;
  const int32_t* to_;
  bool listed_at_both_ends_ = true;
  bool parallel_ = false;
  int64_t* source_ = nullptr;
  GraphLink** link_ = nullptr;
};

}  // namespace

int32_t Graph_AddLinksBulk(Graph* graph, int64_t count, const int32_t* from, const int32_t* to,
                           RepeatedLinkValues repeats, GraphLinkValueWriter write, void* context) {
  if (graph == nullptr || graph->nodes == nullptr || graph->settings == nullptr || count < 0 ||
      (count > 0 && (from == nullptr || to == nullptr)) || graph->link_count != 0) {
    return kStatusBadArgument;
  }
  // List indexes share a key with the far node in 32 bits, and the links list counts in 32 bits.
  if (count > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  BulkBuild build(graph, count, from, to);
  return build.run(repeats, write, context);
}
