/*
 * Sets up, counts, lists and tears down the trees that hold the workers' community links. The
 * roots sit in the workers and belong to one shared tree object, while each worker has its own
 * node pool. Begin comes before the workers fill the trees, Entries gives the size the arrays for
 * Copy need, and End releases whatever Begin managed to make.
 */
#include "commlib/links/comm_link_trees.h"

#include "commlib/base/comm_worker.h"
#include "commlib/links/comm_link_entry.h"
#include "host/ferqon.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {
constexpr int32_t kTreeNodePoolFlags = 0x10000001;
}  // namespace

int32_t CommLinkTrees_Begin(CommApp* app) {
  // A failure returns at once and leaves the pools made so far in the workers, where
  // CommLinkTrees_End finds them.
  for (int32_t k = 0; k < app->thread_count; ++k) {
    app->workers[k].tree_pool = host_create_pool_flagged(HostKernel_Get(), nullptr, nullptr, kTreeNodePoolFlags);
    if (app->workers[k].tree_pool == nullptr) return kStatusOutOfMemory;
  }
  app->engine_state.comm_link_tree = ferqon_create_tree(app->ferqon, 2);
  return app->engine_state.comm_link_tree != nullptr ? kStatusOk : kStatusOutOfMemory;
}

int64_t CommLinkTrees_Entries(const CommApp* app) {
  int64_t links = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) links += app->workers[k].tree_entries;
  return links;
}

void CommLinkTrees_Copy(const CommApp* app, int32_t* from, int32_t* to, double* weights) {
  FerqonTree* tree = app->engine_state.comm_link_tree;
  // Runs on across the workers: with 3 and 2 entries, the second worker fills indices 3 and 4.
  int64_t at = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    void** root = &app->workers[k].tree_root;
    for (void* node = tree->first_at(tree, root); node != nullptr; node = ferqon_successor(tree, node), ++at) {
      const auto* entry = static_cast<const CommLinkEntry*>(node);
      from[at] = entry->first;
      to[at] = entry->second;
      weights[at] = entry->weight;
    }
  }
}

void CommLinkTrees_End(CommApp* app) {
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
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker& worker = app->workers[k];
    if (worker.tree_pool != nullptr) host_pool_destroy(worker.tree_pool);
    worker.tree_pool = nullptr;
    worker.tree_root = nullptr;
    worker.tree_entries = 0;
  }
}
