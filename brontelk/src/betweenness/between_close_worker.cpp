#include "brontelk/src/betweenness/between_close_worker.h"

#include <algorithm>
#include <new>

#include "brontelk/src/betweenness/search_graph.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/graph/graph_access.h"
#include "core/threads/striped_sum.h"
#include "core/threads/work_cursor.h"
#include "core/threads/worker_body.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The name the host sees for each worker's pool.
constexpr const char* kPoolName = "qv thread pool";

constexpr int32_t kWeighted = 1;
constexpr int32_t kUnweighted = 2;

struct WorkerLocal {
  GraphCentrOptions options;  // the private copy, on the private settings
  GraphCentrState* state = nullptr;
  SourceSearch search;
  int32_t* taken = nullptr;    // the sources this worker searched, in the order taken
  int32_t taken_count = 0;
  BetweenCloseTargets own{};   // the private state's arrays of the run's weighting
  double largest_distance = 0.0;
};

GraphCentrBetweenCloseWork* work_of(const WorkerBody* body) {
  return static_cast<GraphCentrBetweenCloseWork*>(body->data);
}

// The options of the private state: only the arrays of this run's weighting
// that the shared results ask for, and no thread set of its own.
GraphCentrOptions private_options(const GraphCentrBetweenCloseWork& work, GraphExtSettings* settings) {
  GraphCentrOptions copy = *work.options;
  copy.settings = settings;
  copy.threads = 0;
  copy.eigenvector = copy.degree = copy.hub = copy.authority = copy.page_rank = copy.influence = 0;
  copy.clustering = 0;
  const int32_t selector = work.weighted != 0 ? kWeighted : kUnweighted;
  copy.node_betweenness = work.shared.node_betweenness != nullptr ? selector : 0;
  copy.link_betweenness = work.shared.node_betweenness != nullptr && work.shared.link_betweenness != nullptr ? selector : 0;
  copy.closeness = work.shared.closeness != nullptr ? selector : 0;
  return copy;
}

BetweenCloseTargets own_targets(const GraphCentrState& state, int32_t weighted) {
  const int32_t w = weighted != 0 ? 0 : 1;
  return {state.node_betweenness[w], state.link_betweenness[w], state.closeness[w],         state.closeness_in_sum[w],
          state.closeness_out_sum[w], state.unreached_as_target[w], state.unreached_as_source[w]};
}

int32_t begin(WorkerBody* body) {
  GraphCentrBetweenCloseWork* work = work_of(body);
  void* block = host_pool_alloc(body->pool, sizeof(WorkerLocal), false);
  if (block == nullptr) return kStatusOutOfMemory;
  auto* local = new (block) WorkerLocal();
  body->local = local;
  local->options = private_options(*work, body->settings);
  const Graph* graph = work->graph->graph();
  int32_t status = kStatusOk;
  local->state = GraphCentr_CreateStateByCounts(Graph_NodeCount(graph), Graph_LinkCount(graph), 1, &local->options,
                                                &status);
  if (local->state == nullptr || status != kStatusOk) return status != kStatusOk ? status : kStatusOutOfMemory;
  local->own = own_targets(*local->state, work->weighted);
  // Room for every source: any worker may take them all.
  local->taken = host_pool_alloc_array<int32_t>(body->pool, work->cursor->count(), false);
  if (local->taken == nullptr) return kStatusOutOfMemory;
  return local->search.open(*work->graph, local->state->work, body->pool, &local->options);
}

// The cursor deals whole batches: the position that begins one searches it,
// and the batch's other positions were searched with it.
int32_t item(WorkerBody* body, int32_t position) {
  GraphCentrBetweenCloseWork* work = work_of(body);
  auto* local = static_cast<WorkerLocal*>(body->local);
  local->taken[local->taken_count++] = work->sources[position];
  const int32_t limit = local->search.batch_limit();
  if (position % limit != 0) return kStatusOk;
  const int32_t piece = std::min(limit, work->cursor->count() - position);
  local->search.run(work->sources + position, piece, local->own, &local->largest_distance);
  return kStatusOk;
}

// Entries begin to end - 1 of a private array into the shared one, when both are given.
template <typename T>
void add(T* into, const T* from, int64_t begin, int64_t end) {
  if (into == nullptr || from == nullptr) return;
  for (int64_t k = begin; k < end; ++k) into[k] += from[k];
}

// Per-source results go to the entries of this worker's sources, which no
// other worker searched; the entries every worker adds to, stripe by stripe.
int32_t merge(WorkerBody* body) {
  GraphCentrBetweenCloseWork* work = work_of(body);
  auto* local = static_cast<WorkerLocal*>(body->local);
  const BetweenCloseTargets& shared = work->shared;
  const BetweenCloseTargets& own = local->own;
  if (shared.closeness != nullptr) {
    for (int32_t k = 0; k < local->taken_count; ++k) {
      const int32_t s = local->taken[k];
      shared.closeness[s] += own.closeness[s];
      if (shared.out_sum != nullptr) shared.out_sum[s] += own.out_sum[s];
      shared.unreached_as_source[s] += own.unreached_as_source[s];
    }
  }
  const int64_t n = Graph_NodeCount(work->graph->graph());
  const bool closeness = shared.closeness != nullptr;
  const bool links = shared.node_betweenness != nullptr;
  work->sum->add_all(work->first_stripe, [&](int64_t begin, int64_t end) {
    const int64_t node_end = std::min(end, n);
    if (closeness) {
      add(shared.in_sum, own.in_sum, begin, node_end);
      add(shared.unreached_as_target, own.unreached_as_target, begin, node_end);
    }
    add(shared.node_betweenness, own.node_betweenness, begin, node_end);
    if (links) add(shared.link_betweenness, own.link_betweenness, std::max(begin, n) - n, end - n);
  });
  work->largest_distance = local->largest_distance;
  return kStatusOk;
}

int32_t end(WorkerBody* body) {
  auto* local = static_cast<WorkerLocal*>(body->local);
  if (local == nullptr) return kStatusOk;
  local->search.close();
  GraphCentr_FreeState(local->state);
  if (local->taken != nullptr) host_pool_free(body->pool, local->taken);
  local->~WorkerLocal();
  host_pool_free(body->pool, local);
  body->local = nullptr;
  return kStatusOk;
}

}  // namespace

int32_t GraphCentr_BetweenCloseWorker(WorkerJob* job) {
  static const WorkerBodyOps ops = {kPoolName, 1, begin, item, merge, end, nullptr};
  auto* work = static_cast<GraphCentrBetweenCloseWork*>(job->job_data);
  if (work == nullptr) return kStatusBadArgument;
  return WorkerBody_RunDealt(job, &ops, work->cursor, work->share, nullptr);
}
