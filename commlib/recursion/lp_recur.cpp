/*
 * Splits the large communities on one machine and numbers the result densely. lpRecurWithHooks
 * drives the steps in order: Refinement builds the shared RecurState, first the member lists and
 * then the link lists, runRecurPool puts the workers on the communities, and renumberPieces merges
 * the workers' separate numberings behind the small communities. The run state points to this
 * RecurState during the call, and its arrays come from a pool made for the call. The caller's
 * labels are replaced only at the end, after success.
 */
#include "commlib/recursion/lp_recur.h"

#include <algorithm>

#include "commlib/base/engine_messages.h"
#include "commlib/base/running_starts.h"
#include "commlib/recursion/recur_hooks.h"
#include "commlib/recursion/recur_state.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kSubPassLimit = 20;
constexpr double kSubTolerance = 0.001;
constexpr int32_t kSubLightLinkPercent = 10;

// The refinement's state, in its pool and in the run state for the call's length.
class Refinement {
 public:
  Refinement(CommApp* app, HostPool* pool)
      : app_(app), pool_(pool), nodes_(app->nodes), communities_(app->community_count) {}
  // Runs before the pool guard's destructor, as the Refinement is declared after the guard, so the
  // run state does not keep a pointer into a freed pool.
  ~Refinement() { app_->engine_state.recursion = nullptr; }

  RecurState& state() { return *state_; }

  // The state with its own copy of the sizes, which a worker outliving the
  // call may still read: 0 or 0x803fc002.
  int32_t make_state(const int32_t* labels, const int32_t* sizes) {
    int32_t* own_sizes = nullptr;
    if (!pool_array(pool_, 1, true, &state_) || !pool_array(pool_, communities_, false, &own_sizes))
      return kStatusOutOfMemory;
    std::copy(sizes, sizes + communities_, own_sizes);
    state_->labels = labels;
    state_->sizes = own_sizes;
    state_->limit = app_->options.size_limit;
    app_->engine_state.recursion = state_;
    return kStatusOk;
  }

  // Dense numbers of the small communities, member lists of the large ones.
  int32_t number_and_list(int32_t workers) {
    int32_t* small_index = nullptr;
    int32_t* fill = nullptr;
    int32_t* block = nullptr;
    RecurState& s = *state_;
    if (!pool_array(pool_, nodes_, false, &s.relabel) || !pool_array(pool_, communities_, false, &small_index) ||
        !pool_array(pool_, communities_, true, &fill) || !pool_array(pool_, nodes_, false, &s.node_pos) ||
        !pool_array(pool_, communities_, true, &s.link_count) ||
        !pool_array(pool_, communities_, false, &s.link_lists) ||
        !pool_array(pool_, communities_, false, &s.members) || !pool_array(pool_, nodes_, true, &s.node_mark) ||
        !pool_array(pool_, workers, true, &s.worker_comms) || !pool_array(pool_, nodes_, false, &block))
      return kStatusOutOfMemory;
    int32_t small = 0;
    int64_t start = 0;
    for (int32_t k = 0; k < communities_; ++k) {
      small_index[k] = RecurState_Large(&s, k) ? -1 : small++;
      // Every community gets a stretch as long as its size, even a small one, whose stretch stays
      // unfilled: sizes 2, 5 and 3 start at 0, 2 and 7. The sizes must add up to no more than the
      // node count, the length of block.
      s.members[k] = block + start;
      start += s.sizes[k];
    }
    for (int32_t i = 0; i < nodes_; ++i) {
      const int32_t k = s.labels[i];
      s.relabel[i] = -2;
      if (small_index[k] < 0) {
        // node_pos is the inverse of the member list: members[k][node_pos[i]] is i. Nodes are
        // visited in ascending order, so each list is ascending.
        s.node_pos[i] = fill[k];
        s.members[k][fill[k]++] = i;
      } else {
        s.relabel[i] = small_index[k];
      }
    }
    host_pool_free(pool_, small_index);
    host_pool_free(pool_, fill);
    s.small_count = small;
    return kStatusOk;
  }

  // Commands 15 and 16 on every node worker, then each large community's link list.
  int32_t collect_links() {
    RecurState& s = *state_;
    const int32_t threads = app_->thread_count;
    if (!pool_array(pool_, threads, false, &s.thread_links) || !pool_array(pool_, threads, false, &s.thread_start))
      return kStatusOutOfMemory;
    // This command only counts, so that the link arrays can be made at their full length before
    // the second command fills them: thread counts 3, 0 and 4 need room for 7 links.
    int32_t code = runThreadCommand(app_, kCommandCountRecurLinks);
    if (code != kStatusOk) return code;
    const int64_t links = runningStarts(s.thread_links, threads, s.thread_start);
    int64_t* index_block = nullptr;
    if (!pool_array(pool_, links, false, &index_block) || !pool_array(pool_, links, false, &s.from) ||
        !pool_array(pool_, links, false, &s.to) || !pool_array(pool_, links, false, &s.weight) ||
        !pool_array(pool_, communities_, true, &s.comm_counter))
      return kStatusOutOfMemory;
    code = runThreadCommand(app_, kCommandCollectRecurLinks);
    if (code != kStatusOk) return code;
    // The counters become the list lengths from which the lists are placed in index_block; in the
    // last loop link_count serves as each list's write position.
    for (int32_t k = 0; k < communities_; ++k) s.link_count[k] = s.comm_counter[k];
    host_pool_free(pool_, s.comm_counter);
    host_pool_free(pool_, s.thread_links);
    host_pool_free(pool_, s.thread_start);
    s.comm_counter = nullptr;
    s.thread_links = nullptr;
    s.thread_start = nullptr;
    RecurState_PlaceLinkLists(&s, communities_, index_block);
    // Each list in ascending link order.
    for (int64_t j = 0; j < links; ++j) {
      const int32_t q = s.labels[s.from[j]];
      s.link_lists[q][s.link_count[q]++] = j;
    }
    return kStatusOk;
  }

 private:
  CommApp* app_;
  HostPool* pool_;
  int32_t nodes_;
  int32_t communities_;
  RecurState* state_ = nullptr;
};

}  // namespace

int32_t runRecurPool(CommApp* app, RecurState* state, int32_t workers, const RecurHooks& hooks,
                     bool* threads_left) {
  state->settings = app->settings;
  state->ferqon = app->ferqon;
  state->options = app->options;
  RecurPool* pool = nullptr;
  int32_t code = RecurPool_Create(app, state, workers, hooks, &pool);
  if (code == kStatusOk) {
    code = recurDispatch(pool->block);
    if (code == kStatusOk || code == kStatusInterrupted) RecurPool_Reset(pool);
    // A failure or interrupt code of the dispatch itself is kept; only after a successful dispatch
    // does the jobs' own status become the answer.
    if (code == kStatusOk) code = pool->job_status.load();
  }
  *threads_left = !RecurPool_Stop(pool);
  // The run keeps what they read: its extensions among it.
  if (*threads_left) app->engine_state.threads_left = 1;
  return code;
}

int32_t renumberPieces(RecurState* state, int32_t nodes, int32_t workers) {
  // The small communities keep the numbers below small_count and each worker's pieces follow in
  // worker order. With small_count 4 and worker counts 2, 0 and 3 the offsets are 4, 6 and 6, and
  // 9 is returned.
  int32_t offset = state->small_count;
  for (int32_t j = 0; j < workers; ++j) {
    const int32_t made = state->worker_comms[j];
    state->worker_comms[j] = offset;
    offset += made;
  }
  for (int32_t i = 0; i < nodes; ++i) {
    const uint8_t mark = state->node_mark[i];
    if (mark == 0) continue;
    // The mark is the worker's index plus 1, so with those offsets mark 3 and number 1 give 6 + 1
    // = 7. Clearing the mark keeps a second pass from shifting the node again.
    state->relabel[i] += state->worker_comms[mark - 1];
    state->node_mark[i] = 0;
  }
  return offset;
}

void setSubRunOptions(CommOptions* options) {
  options->resolution_count = 1;
  options->resolutions[0] = 1.0;
  options->pass_limit = kSubPassLimit;
  options->tolerance = kSubTolerance;
  options->limit_combination = 0;
  options->light_link_percent = kSubLightLinkPercent;
  options->diameter_limit = 0;
}

int32_t lpRecurWithHooks(CommApp* app, int32_t* labels, const int32_t* sizes, const RecurHooks& hooks) {
  if (app->options.print_level > 1) postNote(app->engine, app->role, kLevelNote, HostCode(kMessageEngineRecurStart));
  const double start = Clock_Seconds(nullptr);
  HostPoolGuard pool("lpRecurT");
  if (!pool) return kStatusOutOfMemory;
  Refinement refinement(app, pool.get());
  int32_t code = refinement.make_state(labels, sizes);
  if (code != kStatusOk) return code;
  RecurState& state = refinement.state();
  state.start_time = start;
  // This is also the length of worker_comms, so number_and_list, the pool and renumberPieces must
  // all be given the same value.
  const int32_t workers = std::clamp(app->thread_count, 1, kRecurMaxWorkers);
  code = refinement.number_and_list(workers);
  if (code != kStatusOk) return code;
  if (app->options.print_level > 1)
    postNote(app->engine, app->role, kLevelTableHeader, HostCode(kMessageEngineRecurHeader));
  code = refinement.collect_links();
  if (code != kStatusOk) return code;

  // The links were collected under the run's own options, before this switch. The restore comes
  // ahead of the next return, so a failed pool run does not leave the sub-run's options in place.
  const CommOptions saved = app->options;
  setSubRunOptions(&app->options);
  state.first = 0;
  state.end = app->community_count;
  bool threads_left = false;
  code = runRecurPool(app, &state, workers, hooks, &threads_left);
  app->options = saved;
  // Threads that never ended may still read the state and its arrays: they stay allocated.
  if (threads_left) pool.release();
  if (code != kStatusOk) return code;
  const int32_t count = renumberPieces(&state, app->nodes, workers);
  for (int32_t i = 0; i < app->nodes; ++i) labels[i] = state.relabel[i];
  app->community_count = count;
  return kStatusOk;
}

int32_t lpRecurT(CommApp* app, int32_t* labels, const int32_t* sizes) {
  return lpRecurWithHooks(app, labels, sizes, RecurHooks_SingleMachine());
}
