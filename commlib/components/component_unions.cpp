/*
 * Gathers pairs of linked nodes with equal labels on the worker threads and then joins them in one
 * union-find on the calling thread. Collect makes the list heads and shows them to the workers
 * through the engine state while the command runs; each worker writes only the list at its own
 * index. Unite reads the lists afterwards, so it needs a collect that succeeded. The blocks belong
 * to the workers' pools and go back there in the destructor.
 */
#include "commlib/components/component_unions.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/base/union_find.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int64_t kPairsPerPoll = 1 << 20;

// The head is set by hand and the pairs stay unset, as readers stop at the count. A block has
// 65536 * 8 = 524288 bytes of pairs.
UnionBlock* new_block(HostPool* pool) {
  const std::size_t bytes = sizeof(UnionBlock) + sizeof(int32_t) * 2 * kUnionBlockPairs;
  auto* block = static_cast<UnionBlock*>(host_pool_alloc(pool, bytes, false));
  if (block == nullptr) return nullptr;
  block->next = nullptr;
  block->count = 0;
  return block;
}

}  // namespace

// Written without anything to unwind: a fault the host traps leaves it by a jump.
int32_t collectComponentUnions(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  UnionBlock** list = &s.component_unions->lists[worker->index];
  const int32_t first = s.first_node_id + s.thread_first_node[worker->index];
  const int32_t last = s.first_node_id + s.thread_last_node[worker->index];
  if (last < first) return kStatusOk;
  int32_t* parent = nullptr;
  // Both ends belong to the range and slot 0 is spare: nodes 100 to 109 need 109 - 100 + 2 = 11
  // slots.
  if (!pool_array(worker->pool, int64_t{last} - first + 2, true, &parent)) return kStatusOutOfMemory;
  // Joins inside the range, by position from 1.
  const UnionFind joined(parent);
  const int32_t* labels = app->labels;
  UnionBlock* block = nullptr;
  bool failed = false;
  forEachPage(s.page_lists[worker->index], [&](int32_t, const AdjacencyPage* page) {
    forEachRecord(page, [&](const AdjacencyRecord& record) {
      const int32_t v = record.node;
      const int32_t label = labels[v];
      // After a failed allocation the other records of the page are still visited, and the flag
      // ends their loops at once.
      for (int32_t e = 0; e < record.count && !failed; ++e) {
        const int32_t u = record.neighbours[e];
        if (labels[u] != label) continue;
        // Only links inside the range can be thinned, as this worker does not know the joins of
        // others. A link that leaves the range is listed each time it occurs.
        if (u >= first && u <= last) {
          const int32_t rv = joined.root(v - first + 1);
          const int32_t ru = joined.root(u - first + 1);
          if (rv == ru) continue;
          joined.unite(rv, ru);
        }
        // The first block hangs on the list head, a later one on the block before it. Each is
        // linked as soon as it exists, so the destructor finds it even when a later allocation
        // fails.
        if (block == nullptr || block->count == kUnionBlockPairs) {
          UnionBlock* next = new_block(worker->pool);
          failed = next == nullptr;
          if (failed) break;
          *(block == nullptr ? list : &block->next) = next;
          block = next;
        }
        int32_t* pair = UnionBlock_Pairs(block) + 2 * block->count;
        pair[0] = v;
        pair[1] = u;
        ++block->count;
      }
    });
    return !failed;
  });
  // A failure only sets the flag and does not return, so the scratch array is released on both
  // paths.
  host_pool_release(worker->pool, parent);
  return failed ? kStatusOutOfMemory : kStatusOk;
}

// Lists left half-built by a failed worker are freed too. Without list heads there is nothing to
// free.
ComponentUnionLists::~ComponentUnionLists() {
  if (work_.lists == nullptr) return;
  for (int32_t k = 0; k < app_->thread_count; ++k) {
    for (UnionBlock* block = work_.lists[k]; block != nullptr;) {
      UnionBlock* next = block->next;
      host_pool_free(app_->workers[k].pool, block);
      block = next;
    }
  }
  host_pool_free(pool_, work_.lists);
}

int32_t ComponentUnionLists::collect() {
  if (!pool_array(pool_, app_->thread_count, true, &work_.lists)) return kStatusOutOfMemory;
  app_->engine_state.component_unions = &work_;
  const int32_t code = runThreadCommand(app_, kCommandCollectComponentUnions);
  // Cleared on failure as well, since the work record lives in this object and the engine state
  // may outlast it.
  app_->engine_state.component_unions = nullptr;
  return code;
}

bool ComponentUnionLists::unite(const UnionFind& sets) const {
  int64_t since_poll = 0;
  for (int32_t k = 0; k < app_->thread_count; ++k) {
    for (const UnionBlock* block = work_.lists[k]; block != nullptr; block = block->next) {
      // The check runs between blocks only: after 16 full blocks, 1048576 pairs, it polls before
      // the next one.
      if (since_poll >= kPairsPerPoll) {
        if (GraphExtSettings_PollInterrupt(app_->settings)) return false;
        since_poll = 0;
      }
      const int32_t* pair = UnionBlock_Pairs(block);
      // The sets count their elements from 1, so node 0 is element 1.
      for (int64_t p = 0; p < block->count; ++p, pair += 2) sets.unite(pair[0] + 1, pair[1] + 1);
      since_poll += block->count;
    }
  }
  return true;
}
