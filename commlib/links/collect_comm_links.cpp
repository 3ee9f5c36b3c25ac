/*
 * Sums link weights per pair of communities, each worker into a tree of its own. All workers walk
 * the same input, but each takes only pairs whose first community falls in its hash partition, so
 * no pair is summed by two workers. The page walk and the walk over received records feed the same
 * summer, which keeps one entry allocated ahead and turns to the pool again only when a new pair
 * has used it up.
 */
#include "commlib/links/collect_comm_links.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_link_partition.h"
#include "commlib/links/comm_link_entry.h"
#include "community/state/comm_app.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Sums pairs into the worker's own tree, a spare entry always at hand.
// Written without anything to unwind: a fault the host traps leaves it by a jump.
class PairSummer {
 public:
  // Resets the entry count but not the tree root. The caller must check ready() before the first
  // add, which writes through the spare entry.
  explicit PairSummer(CommWorker* worker) : worker_(worker), tree_(worker->app->engine_state.comm_link_tree) {
    worker->tree_entries = 0;
    spare_ = new_entry();
  }
  bool ready() const { return spare_ != nullptr; }
  bool mine(int32_t community) const {
    return commLinkPartition(community, worker_->app->thread_count) == worker_->index;
  }

  // False when the next spare entry cannot be had.
  bool add(int32_t a, int32_t b, double weight) {
    spare_->first = a;
    spare_->second = b;
    // The spare serves as the search key, so both communities are set before this call. Getting
    // the spare itself back means the pair was new; another address is the entry that already
    // holds it.
    auto* found = static_cast<CommLinkEntry*>(tree_->insert_at(tree_, &worker_->tree_root, spare_, worker_));
    if (found != spare_) {
      // The spare stays unused for the next pair. Adding (3, 7) with 1.5 and then with 2 leaves
      // one entry of 3.5.
      found->weight += weight;
      return true;
    }
    spare_->weight = weight;
    ++worker_->tree_entries;
    // The old spare now belongs to the tree. If no new one can be had, the pair just added is
    // still stored and counted, though the call reports failure.
    spare_ = new_entry();
    return spare_ != nullptr;
  }

 private:
  CommLinkEntry* new_entry() {
    return static_cast<CommLinkEntry*>(host_pool_alloc(worker_->tree_pool, sizeof(CommLinkEntry), false));
  }

  CommWorker* worker_;
  FerqonTree* tree_;
  CommLinkEntry* spare_ = nullptr;
};

int32_t collect(CommWorker* worker, bool greater_only) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const int32_t* labels = app->labels;
  PairSummer summer(worker);
  if (!summer.ready()) return kStatusOutOfMemory;
  for (int32_t p = 0; p < s.comm_link_page_count; ++p) {
    // The record callback has no way to stop the walk, so after a failure this flag makes it pass
    // over the page's remaining records; add must not run without a spare.
    bool failed = false;
    forEachRecord(s.comm_link_pages[p], [&](const AdjacencyRecord& record) {
      const int32_t a = labels[record.node];
      // One test per record is enough, as all its links share the first community.
      if (failed || !summer.mine(a)) return;
      for (int32_t e = 0; e < record.count && !failed; ++e) {
        const int32_t b = labels[record.neighbours[e]];
        // A link between communities 2 and 5 is met from both ends; with greater_only it counts
        // only from the side of 2.
        if (greater_only ? b <= a : b == a) continue;
        failed = !summer.add(a, b, record.weights[e]);
      }
    });
    if (failed) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

}  // namespace

int32_t collectCommLinks(CommWorker* worker) { return collect(worker, false); }
int32_t collectCommLinksOnce(CommWorker* worker) { return collect(worker, true); }

int32_t collectShuffledCommLinks(CommWorker* worker) {
  const CommEngineState& s = worker->app->engine_state;
  const auto* records = static_cast<const CommLinkRecord*>(s.shuffled_links);
  PairSummer summer(worker);
  if (!summer.ready()) return kStatusOutOfMemory;
  for (int64_t i = 0; i < s.shuffled_link_count; ++i) {
    const CommLinkRecord& r = records[i];
    // Pairs are summed in the order they arrive in, so (2, 5) and (5, 2) would stay two entries.
    if (r.first == r.second || !summer.mine(r.first)) continue;
    if (!summer.add(r.first, r.second, r.weight)) return kStatusOutOfMemory;
  }
  return kStatusOk;
}
