#include "commlib/links/collect_comm_links.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_link_partition.h"
#include "commlib/links/comm_link_entry.h"
#include "community/state/comm_app.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

CommLinkEntry* new_entry(CommWorker* worker) {
  return static_cast<CommLinkEntry*>(host_pool_alloc(worker->tree_pool, sizeof(CommLinkEntry), false));
}

// Written without anything to unwind: a fault the host traps leaves it by a jump.
int32_t collect(CommWorker* worker, bool greater_only) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const int32_t* labels = app->labels;
  FerqonTree* tree = s.comm_link_tree;
  worker->tree_entries = 0;
  CommLinkEntry* spare = new_entry(worker);
  if (spare == nullptr) return kStatusOutOfMemory;
  for (int32_t p = 0; p < s.comm_link_page_count; ++p) {
    bool failed = false;
    forEachRecord(s.comm_link_pages[p], [&](const AdjacencyRecord& record) {
      const int32_t a = labels[record.node];
      if (failed || commLinkPartition(a, app->thread_count) != worker->index) return;
      for (int32_t e = 0; e < record.count; ++e) {
        const int32_t b = labels[record.neighbours[e]];
        if (greater_only ? b <= a : b == a) continue;
        spare->first = a;
        spare->second = b;
        auto* found = static_cast<CommLinkEntry*>(tree->insert_at(tree, &worker->tree_root, spare, worker));
        if (found != spare) {
          found->weight += record.weights[e];
          continue;
        }
        spare->weight = record.weights[e];
        ++worker->tree_entries;
        spare = new_entry(worker);
        if (spare == nullptr) {
          failed = true;
          return;
        }
      }
    });
    if (failed) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

}  // namespace

int32_t collectCommLinks(CommWorker* worker) { return collect(worker, false); }
int32_t collectCommLinksOnce(CommWorker* worker) { return collect(worker, true); }
