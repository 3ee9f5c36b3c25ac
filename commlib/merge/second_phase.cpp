#include "commlib/merge/second_phase.h"

#include <algorithm>
#include <cstddef>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/engine_phases.h"
#include "commlib/merge/entry_blocks.h"
#include "commlib/merge/merge_small_comms.h"
#include "community/state/pool_array.h"
#include "host/ferqon.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// A neighbouring community of a small one, in its tree.
struct NeighbourEntry {
  FerqonNodeHead head;
  int32_t community;  // the key
  int32_t zero;
  double weight;      // summed over the entries that lead there
};
static_assert(offsetof(NeighbourEntry, community) == kFerqonKeyOffset);
static_assert(offsetof(NeighbourEntry, weight) == 24);
static_assert(sizeof(NeighbourEntry) == 32);

// The tree of every small community's neighbours; the caller destroys it.
class NeighbourTrees {
 public:
  NeighbourTrees(FerqonTree* tree, void** roots, const int32_t* small_index)
      : tree_(tree), roots_(roots), small_index_(small_index) {}

  // The entries the tree took, or -1 when an entry cannot be had.
  int64_t gather(const CommApp* app, HostPool* pool) const {
    const int32_t* labels = app->labels;
    EntryBlocks<NeighbourEntry> blocks(pool);
    NeighbourEntry* spare = blocks.next();
    if (spare == nullptr) return -1;
    int64_t entries = 0;
    for (int32_t k = 0; k < app->thread_count; ++k) {
      bool failed = false;
      forEachNodeRecord(app->engine_state.page_lists[k], [&](const AdjacencyRecord& record) {
        const int32_t g = labels[record.node];
        const int32_t index = small_index_[g];
        if (failed || index < 0) return;
        for (int32_t e = 0; e < record.count; ++e) {
          const int32_t h = labels[record.neighbours[e]];
          if (h == g) continue;
          spare->community = h;
          spare->zero = 0;
          auto* found = static_cast<NeighbourEntry*>(
              tree_->insert_at(tree_, &roots_[index], spare, reinterpret_cast<void*>(static_cast<intptr_t>(index))));
          if (found != spare) {
            found->weight += record.weights[e];
            continue;
          }
          spare->weight = record.weights[e];
          ++entries;
          spare = blocks.next();
          if (spare == nullptr) {
            failed = true;
            return;
          }
        }
      });
      if (failed) return -1;
    }
    return entries;
  }

  // Appends a small community's neighbours in key order.
  int32_t write_row(int32_t index, int32_t at, int32_t* neighbours, double* weights) const {
    for (void* node = tree_->first_at(tree_, &roots_[index]); node != nullptr; node = ferqon_successor(tree_, node)) {
      const auto* entry = static_cast<const NeighbourEntry*>(node);
      neighbours[at] = entry->community;
      weights[at] = entry->weight;
      ++at;
    }
    return at;
  }

 private:
  FerqonTree* tree_;
  void** roots_;
  const int32_t* small_index_;
};

// Builds the graph of small communities in the pool; the tree goes before the merge.
int32_t build_graph(CommApp* app, HostPool* pool, SmallCommunityGraph* graph) {
  const int32_t count = app->community_count;
  const int32_t* sizes = app->community_sizes;
  int32_t* small_index = nullptr;
  if (!pool_array(pool, count, false, &small_index)) return kStatusOutOfMemory;
  int32_t small = 0;
  for (int32_t g = 0; g < count; ++g) small_index[g] = sizes[g] <= app->options.small_community_size ? small++ : -1;

  void** roots = nullptr;
  if (!pool_array(pool, small, true, &roots)) return kStatusOutOfMemory;
  FerqonTree* tree = ferqon_create_tree(app->ferqon, 1);
  if (tree == nullptr) return kStatusOutOfMemory;
  const NeighbourTrees trees(tree, roots, small_index);
  const int64_t entries = trees.gather(app, pool);
  int32_t* row_starts = nullptr;
  int32_t* neighbours = nullptr;
  double* weights = nullptr;
  if (entries < 0 || entries > INT32_MAX || !pool_array(pool, int64_t{count} + 1, false, &row_starts) ||
      !pool_array(pool, entries, false, &neighbours) || !pool_array(pool, entries, false, &weights)) {
    tree->destroy(tree);
    return kStatusOutOfMemory;
  }
  std::fill(row_starts, row_starts + count + 1, -1);
  int32_t written = 0;
  for (int32_t g = 0; g < count; ++g) {
    if (small_index[g] < 0) continue;
    row_starts[g] = written;
    written = trees.write_row(small_index[g], written, neighbours, weights);
  }
  tree->destroy(tree);
  row_starts[count] = written;
  *graph = SmallCommunityGraph{row_starts, neighbours, weights, closeEmptyRows(row_starts, count)};
  return kStatusOk;
}

}  // namespace

int32_t secondPhase(CommApp* app, int32_t role, CommEngineInterface* record) {
  HostPoolGuard pool("secondPhase");
  if (!pool) return kStatusOutOfMemory;
  SmallCommunityGraph graph{};
  int32_t code = build_graph(app, pool.get(), &graph);
  markEnginePhase(app, kPhaseCommunityGraph);
  if (code != kStatusOk) return code;
  code = mergeSmallComms(record, role, app->options.debug_level, app->journal, pool.get(), app->current_resolution,
                         app->nodes, &app->community_count, graph, app->community_sizes, app->labels);
  markEnginePhase(app, kPhaseMerge);
  return code;
}
