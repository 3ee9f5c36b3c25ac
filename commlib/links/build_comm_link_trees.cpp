#include "commlib/links/build_comm_link_trees.h"

#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/links/comm_link_entry.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/ferqon.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kTreeNodePoolFlags = 0x10000001;

// Every worker's pages, worker after worker, into the run state.
int32_t list_pages(CommApp* app, HostPool* pool) {
  CommEngineState& s = app->engine_state;
  int64_t pages = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) pages += s.page_lists[k].page_count;
  const AdjacencyPage** list = nullptr;
  if (!pool_array(pool, pages, false, &list)) return kStatusOutOfMemory;
  int64_t at = 0;
  for (int32_t k = 0; k < app->thread_count; ++k)
    forEachPage(s.page_lists[k], [&](int32_t, const AdjacencyPage* page) {
      list[at++] = page;
      return true;
    });
  s.comm_link_pages = list;
  s.comm_link_page_count = static_cast<int32_t>(at);
  return kStatusOk;
}

// The list into the solution: one-entry slot arrays, then each worker's tree in key order.
int32_t write_links(const CommApp* app, CommSolution* solution, int64_t links) {
  HostPool* pool = solution->level_pool;
  int32_t* counts = nullptr;
  int32_t** from_slot = nullptr;
  int32_t** to_slot = nullptr;
  double** weight_slot = nullptr;
  if (!pool_array(pool, 1, true, &counts) || !pool_array(pool, 1, true, &from_slot) ||
      !pool_array(pool, 1, true, &to_slot) || !pool_array(pool, 1, true, &weight_slot))
    return kStatusOutOfMemory;
  solution->community_link_counts = counts;
  solution->community_link_from = from_slot;
  solution->community_link_to = to_slot;
  solution->community_link_weights = weight_slot;
  if (!pool_array(pool, links, true, &from_slot[0]) || !pool_array(pool, links, true, &to_slot[0]) ||
      !pool_array(pool, links, true, &weight_slot[0]))
    return kStatusOutOfMemory;
  FerqonTree* tree = app->engine_state.comm_link_tree;
  int64_t at = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    void** root = &app->workers[k].tree_root;
    for (void* node = tree->first_at(tree, root); node != nullptr; node = ferqon_successor(tree, node), ++at) {
      const auto* entry = static_cast<const CommLinkEntry*>(node);
      from_slot[0][at] = entry->first;
      to_slot[0][at] = entry->second;
      weight_slot[0][at] = entry->weight;
    }
  }
  counts[0] = static_cast<int32_t>(links);
  solution->community_link_total = static_cast<int32_t>(links);
  return kStatusOk;
}

int32_t collect_and_write(CommApp* app, CommSolution* solution, HostPool* step_pool) {
  CommEngineState& s = app->engine_state;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    app->workers[k].tree_pool = host_create_pool_flagged(HostKernel_Get(), nullptr, nullptr, kTreeNodePoolFlags);
    if (app->workers[k].tree_pool == nullptr) return kStatusOutOfMemory;
  }
  s.comm_link_tree = ferqon_create_tree(app->ferqon, 2);
  if (s.comm_link_tree == nullptr) return kStatusOutOfMemory;
  int32_t code = list_pages(app, step_pool);
  if (code != kStatusOk) return code;
  code = runThreadCommand(app, app->options.graph_type != 0 ? kCommandCollectCommLinks : kCommandCollectCommLinksOnce);
  if (code != kStatusOk) return code;
  int64_t links = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) links += app->workers[k].tree_entries;
  if (links > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  return write_links(app, solution, links);
}

// The roots go under the tree's lock before the tree; then the workers' pools.
void clean_up(CommApp* app) {
  CommEngineState& s = app->engine_state;
  if (FerqonTree* tree = s.comm_link_tree) {
    for (int32_t k = 0; k < app->thread_count; ++k) {
      ferqon_lock_for_clear(tree);
      app->workers[k].tree_root = nullptr;
      ferqon_unlock(tree);
    }
    tree->destroy(tree);
  }
  s.comm_link_tree = nullptr;
  s.comm_link_pages = nullptr;
  s.comm_link_page_count = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker& worker = app->workers[k];
    if (worker.tree_pool != nullptr) host_pool_destroy(worker.tree_pool);
    worker.tree_pool = nullptr;
    worker.tree_root = nullptr;
    worker.tree_entries = 0;
  }
}

}  // namespace

int32_t buildCommLinkTrees(CommApp* app, CommSolution* solution) {
  HostPoolGuard step_pool(nullptr);
  if (!step_pool) return kStatusOutOfMemory;
  const int32_t code = collect_and_write(app, solution, step_pool.get());
  clean_up(app);
  return code;
}
