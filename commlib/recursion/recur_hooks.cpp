/*
 * Deals out and solves the large communities of one process as the recursion pool's hooks.
 * recurJobProducer cuts the range into chunks on the dispatching thread; recurSolveJob runs on the
 * workers, where take_links turns a community's link list into a sub-problem in member positions
 * and the sub-solver numbers the pieces in the shared relabel array. Each worker keeps its own
 * memory pool, solution and piece counter from recurWorkerInit to recurWorkerExit, so jobs share
 * only the state's arrays, in which they work on different communities.
 */
#include "commlib/recursion/recur_hooks.h"

#include "commlib/base/engine_messages.h"
#include "commlib/recursion/recur_state.h"
#include "commlib/relay/relay.h"
#include "commlib/subsolver/solve_sub_community.h"
#include "community/solution_memory.h"
#include "community/state/comm_app.h"
#include "community/state/pool_array.h"
#include "core/util/weight_unit.h"
#include "core/settings/ext_settings.h"
#include "core/util/clock.h"
#include "core/util/quick_sort_scheme.h"
#include "host/host_kernel.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kCommunitiesPerPoll = 10000;
constexpr double kPercentStep = 0.01;

void send_progress(CommApp* app, RecurState* state) {
  const double seconds = Clock_Seconds(nullptr) - state->start_time;
  postNote(app->engine, app->role, kLevelTableRow, HostCode(kMessageEngineRecurRow),
           static_cast<double>(state->progress_count), seconds);
  ++state->progress_count;
  // The next row is due a further hundredth of the range on: with 1000 communities, a
  // progress_count of 3 gives offset 30.
  state->progress_mark =
      static_cast<int32_t>(static_cast<double>(state->end - state->first) * kPercentStep * state->progress_count);
}

// The taken links of one community sorted by the 64-bit key lo x n + hi, each weight with its key.
class KeyedLinks {
 public:
  KeyedLinks(int64_t* keys, double* weights) : keys_(keys), weights_(weights) {}
  int32_t compare(int64_t a, int64_t b) const { return (keys_[a] > keys_[b]) - (keys_[a] < keys_[b]); }
  // The from and to arrays stay unsorted; take_links rebuilds them from the keys.
  void swap(int64_t a, int64_t b) const {
    std::swap(keys_[a], keys_[b]);
    std::swap(weights_[a], weights_[b]);
  }

 private:
  int64_t* keys_;
  double* weights_;
};

// The job's work arrays, sized for the chunk's largest community and freed on every exit.
struct JobArrays {
  HostPool* pool;
  int32_t* from = nullptr;
  int32_t* to = nullptr;
  double* weights = nullptr;
  int64_t* keys = nullptr;
  ~JobArrays() {
    for (void* block : {static_cast<void*>(from), static_cast<void*>(to), static_cast<void*>(weights),
                        static_cast<void*>(keys)})
      if (block != nullptr) host_pool_free(pool, block);
  }
};

// The sub-problem's links of community q; its number of links.
int64_t take_links(const RecurState* state, int32_t q, uint8_t mark, bool directed, JobArrays* arrays) {
  // 64 bits wide so that the key product is too: with 100000 members the largest key is
  // 9999999999.
  const int64_t n = state->sizes[q];
  int64_t m = 0;
  for (int64_t k = 0; k < state->link_count[q]; ++k) {
    const int64_t j = state->link_lists[q][k];
    const int32_t pa = state->node_pos[state->from[j]];
    const int32_t pb = state->node_pos[state->to[j]];
    // Of an undirected link's two entries, the one from its lower end.
    if (!directed && pa > pb) continue;
    const int32_t lo = pa < pb ? pa : pb;
    const int32_t hi = pa < pb ? pb : pa;
    arrays->from[m] = lo;
    arrays->to[m] = hi;
    arrays->weights[m] = state->weight[j];
    // Both directions of a pair get one key: with 1000 members, 3 to 7 and 7 to 3 both give 3007,
    // which the division and remainder below take apart into 3 and 7 again.
    arrays->keys[m] = lo * n + hi;
    ++m;
  }
  // The sub-solve reads the weights in their own unit: its sums, gains and
  // modularity stay far from overflow for every accepted weight.
  WeightUnit_Divide(arrays->weights, m, WeightUnit_Of(arrays->weights, m), arrays->weights);
  // Every member is the worker's, also one that no taken link reaches.
  for (int32_t k = 0; k < state->sizes[q]; ++k) state->node_mark[state->members[q][k]] = mark;
  if (!directed || m == 0) return m;
  quickSortScheme(KeyedLinks(arrays->keys, arrays->weights), m);
  int64_t runs = 0;
  // Equal keys lie side by side now, so one pass merges them in place; runs never gets ahead of e,
  // so no unread entry is overwritten. Weights 2.0 and 0.5 of one pair become a single link of
  // 2.5.
  for (int64_t e = 0; e < m; ++e) {
    if (runs > 0 && arrays->keys[runs - 1] == arrays->keys[e]) {
      arrays->weights[runs - 1] += arrays->weights[e];
      continue;
    }
    arrays->keys[runs] = arrays->keys[e];
    arrays->weights[runs] = arrays->weights[e];
    ++runs;
  }
  for (int64_t r = 0; r < runs; ++r) {
    arrays->from[r] = static_cast<int32_t>(arrays->keys[r] / n);
    arrays->to[r] = static_cast<int32_t>(arrays->keys[r] % n);
  }
  return runs;
}

}  // namespace

int32_t recurProducerInit(RecurDispatchBlock* block) {
  auto* producer = static_cast<RecurProducerState*>(host_pool_alloc(block->pool->pool, sizeof(RecurProducerState), true));
  if (producer == nullptr) return kStatusOutOfMemory;
  block->producer = producer;
  return kStatusOk;
}

int32_t recurJobProducer(RecurDispatchBlock* block, RecurChunk* chunk) {
  CommApp* app = block->pool->app;
  RecurState* state = block->pool->state;
  const int32_t count = state->end - state->first;
  int32_t i = block->producer->next;
  chunk->first = i;
  chunk->largest_links = 0;
  if (i >= count) {
    // An empty range: one chunk that holds nothing.
    chunk->last = i - 1;
    return kRecurChunkLast;
  }
  int64_t sum = 0;
  for (;; ++i) {
    // A grid run has no settings record and sends no progress rows.
    const bool soloist = app->role == kRoleSoloist;
    if (soloist && i % kCommunitiesPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings))
      return kStatusInterrupted;
    if (soloist && app->options.print_level > 1 && i == state->progress_mark) send_progress(app, state);
    // The count goes into largest_links even when this community then opens the next chunk, so the
    // bound can be too large but never too small. With a budget of 100 and counts of 60, 30, 50
    // and more to follow, the chunk ends after the second, and the third is counted again from a
    // sum of 0.
    const int64_t links = state->link_count[state->first + i];
    sum += links;
    if (links > chunk->largest_links) chunk->largest_links = links;
    if (i == count - 1) {
      chunk->last = i;
      return kRecurChunkLast;
    }
    if (sum > state->chunk_budget) {
      chunk->last = i - 1;
      block->producer->next = i;
      return kRecurChunkMore;
    }
  }
}

// Nothing to release: the producer state lies in the pool's memory and goes with it.
void recurPoolFinish(RecurDispatchBlock*) {}

int32_t recurWorkerInit(RecurWorker* worker) {
  HostPoolGuard pool("lp worker pool");
  if (!pool) return kStatusOutOfMemory;
  auto* context = static_cast<RecurWorkerContext*>(host_pool_alloc(pool.get(), sizeof(RecurWorkerContext), true));
  CommSolution* solution = nullptr;
  if (context == nullptr || !pool_array(pool.get(), 1, true, &solution)) return kStatusOutOfMemory;
  context->solution = solution;
  context->counter = 0;
  // Ownership leaves the guard only after context and solution exist. Until then worker->context
  // stays null, which tells recurWorkerExit, called after a failed init too, that there is nothing
  // to free.
  context->pool = pool.release();
  worker->context = context;
  createSolutionMemory(solution);
  return kStatusOk;
}

int32_t recurSolveJob(RecurWorker* worker) {
  // At the end of a dispatch idle workers are woken without a chunk.
  if (worker->current == nullptr) return kStatusOk;
  const RecurChunk chunk = *worker->current->payload;
  RecurState* state = worker->pool->state;
  RecurWorkerContext* context = worker->context;
  JobArrays arrays{context->pool};
  const int64_t k = chunk.largest_links;
  if (!pool_array(arrays.pool, k, false, &arrays.from) || !pool_array(arrays.pool, k, false, &arrays.to) ||
      !pool_array(arrays.pool, k, false, &arrays.weights) || !pool_array(arrays.pool, k, false, &arrays.keys))
    return kStatusOutOfMemory;
  const bool directed = state->options.graph_type != 0;
  // Counted from 1, so that 0 in node_mark stays free for nodes no worker has taken.
  const uint8_t mark = static_cast<uint8_t>(worker->index + 1);
  for (int32_t q = state->first + chunk.first; q <= state->first + chunk.last; ++q) {
    if (state->link_count[q] == 0) continue;
    const int64_t m = take_links(state, q, mark, directed, &arrays);
    // Each community starts from fresh solution memory; a failed creation shows as a null
    // level_pool.
    freeSolutionMemory(context->solution);
    createSolutionMemory(context->solution);
    if (context->solution->level_pool == nullptr) return kStatusOutOfMemory;
    const SubProblem problem{arrays.from, arrays.to, arrays.weights, state->members[q], state->sizes[q], m};
    const int32_t status = solveSubCommunity(state->settings, state->ferqon, problem, context->solution,
                                             &state->options, SubResult{&context->counter, state->relabel});
    if (status != kStatusOk) return status;
  }
  // The counter runs on over all the worker's chunks, so this stores the total so far and must not
  // add.
  state->worker_comms[worker->index] = context->counter;
  return kStatusOk;
}

void recurWorkerExit(RecurWorker* worker) {
  RecurWorkerContext* context = worker->context;
  if (context == nullptr) return;
  // The context itself lies in the pool destroyed last, so the solution is freed and
  // worker->context cleared before that.
  freeSolutionMemory(context->solution);
  worker->context = nullptr;
  host_pool_destroy(context->pool);
}

RecurHooks RecurHooks_SingleMachine() {
  return RecurHooks{recurProducerInit, recurJobProducer, recurPoolFinish, recurWorkerInit, recurSolveJob,
                    recurWorkerExit};
}
