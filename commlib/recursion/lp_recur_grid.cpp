/*
 * Solves a captain's own oversized communities again once the links inside communities have been
 * exchanged. number_and_list first turns the labels of own nodes into own community indexes and
 * builds the member lists; collect_links then depends on those local numbers to check and sort the
 * received links. lpRecurGrid hands the resulting state to the recursion pool, whose jobs put
 * piece numbers into the exchange's relabel array, and renumberPieces makes those numbers unique
 * across workers.
 */
#include "commlib/recursion/lp_recur_grid.h"

#include <algorithm>

#include "commlib/base/call_blocks.h"
#include "commlib/base/grid_exchange.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/recursion/recur_hooks.h"
#include "commlib/recursion/recur_state.h"
#include "host/status.h"

namespace {

// The refinement's state in the captain's own numbering, in the driver's
// pool and reachable through the run state while the pool runs.
class GridRefinement {
 public:
  GridRefinement(HostPool* pool, CommApp* app, GridExchange* exchange)
      : pool_(pool), app_(app), x_(exchange), blocks_(pool), d_(exchange->own_count), e_(exchange->own_nodes) {}
  ~GridRefinement() { app_->engine_state.recursion = nullptr; }

  RecurState& state() { return *state_; }
  void keep_arrays() { blocks_.keep(); }

  // Own sizes and small numbers, local numbers and member lists.
  int32_t number_and_list(int32_t workers) {
    if (!blocks_.take(1, true, &state_)) return kStatusOutOfMemory;
    app_->engine_state.recursion = state_;
    RecurState& s = *state_;
    const int32_t k_all = app_->community_count;
    int32_t* own_index = nullptr;
    int32_t* small_index = nullptr;
    int32_t* fill = nullptr;
    int32_t* block = nullptr;
    // own_index is filled for own communities only, so it may be read only after the owner check.
    // The zeroed arrays are counters or marks that start at 0; local_node and relabel come from
    // the pool itself because the exchange refers to them after this object is gone.
    if (!blocks_.take(k_all, false, &own_index) || !blocks_.take(d_, true, &sizes_) ||
        !blocks_.take(d_, false, &small_index) || !blocks_.take(d_, true, &fill) ||
        !blocks_.take(app_->nodes, false, &node_local_) || !pool_array(pool_, e_, false, &x_->local_node) ||
        !pool_array(pool_, e_, false, &x_->relabel) || !blocks_.take(e_, false, &s.node_pos) ||
        !blocks_.take(d_, false, &s.members) || !blocks_.take(e_, false, &block) ||
        !blocks_.take(e_, true, &s.node_mark) || !blocks_.take(workers, true, &s.worker_comms) ||
        !blocks_.take(d_, true, &s.link_count) || !blocks_.take(d_, false, &s.link_lists))
      return kStatusOutOfMemory;
    s.sizes = sizes_;
    s.relabel = x_->relabel;
    s.limit = app_->options.size_limit;
    int32_t* labels = app_->labels;
    for (int32_t k = 0; k < d_; ++k) own_index[x_->own[k]] = k;
    // The own sizes counted from the labels, which every process holds whole.
    for (int32_t i = 0; i < app_->nodes; ++i)
      if (x_->owner[labels[i]] == app_->own_rank) ++sizes_[own_index[labels[i]]];
    int32_t small = 0;
    int64_t start = 0;
    // Slices are cut for small communities too, though only large ones are filled. With own sizes
    // 5, 900 and 7 and a limit of 500 the small numbers are 0, -1 and 1, and the slices start at
    // 0, 5 and 905.
    for (int32_t k = 0; k < d_; ++k) {
      small_index[k] = RecurState_Large(&s, k) ? -1 : small++;
      s.members[k] = block + start;
      start += sizes_[k];
    }
    s.small_count = small;
    int32_t j = 0;
    for (int32_t i = 0; i < app_->nodes; ++i) {
      node_local_[i] = -1;
      if (x_->owner[labels[i]] != app_->own_rank) continue;
      // More own nodes than the own sizes add up to: the labels and sizes disagree.
      if (j == e_) return kStatusBadArgument;
      node_local_[i] = j;
      x_->local_node[j++] = i;
      // From here on an own node's label is an index into the own list, while other nodes keep the
      // global number; two labels are comparable only after node_local_ has shown both nodes to be
      // own.
      labels[i] = own_index[labels[i]];
    }
    if (j != e_) return kStatusBadArgument;
    for (j = 0; j < e_; ++j) {
      const int32_t k = labels[x_->local_node[j]];
      if (small_index[k] < 0) {
        // The -1 in relabel waits for the sub-solve's number; a -1 in node_pos marks a node of a
        // small community, whose links are dropped later.
        x_->relabel[j] = -1;
        s.node_pos[j] = fill[k];
        s.members[k][fill[k]++] = j;
      } else {
        s.node_pos[j] = -1;
        x_->relabel[j] = small_index[k];
      }
    }
    return kStatusOk;
  }

  // The received links of every large own community, in local numbers, each
  // community's list in record order.
  int32_t collect_links() {
    RecurState& s = *state_;
    const int32_t* labels = app_->labels;
    int64_t links = 0;
    for (int64_t r = 0; r < x_->link_count; ++r) {
      const GridIntraLink* link = GridExchange_Link(x_, r);
      if (link->from < 0 || link->from >= app_->nodes || link->to < 0 || link->to >= app_->nodes) return kStatusBadArgument;
      const int32_t a = node_local_[link->from];
      const int32_t b = node_local_[link->to];
      if (a < 0 || b < 0 || labels[link->from] != labels[link->to]) return kStatusBadArgument;
      if (s.node_pos[a] < 0) continue;
      ++s.link_count[labels[link->from]];
      ++links;
    }
    int64_t* index_block = nullptr;
    if (!blocks_.take(links, false, &index_block) || !blocks_.take(links, false, &s.from) ||
        !blocks_.take(links, false, &s.to) || !blocks_.take(links, false, &s.weight))
      return kStatusOutOfMemory;
    // The counts of the first pass decide where each community's list lies; the second pass then
    // uses link_count as the write position in it. It repeats no checks, since the first pass has
    // refused every bad record.
    RecurState_PlaceLinkLists(&s, d_, index_block);
    int64_t at = 0;
    for (int64_t r = 0; r < x_->link_count; ++r) {
      const GridIntraLink* link = GridExchange_Link(x_, r);
      const int32_t a = node_local_[link->from];
      if (s.node_pos[a] < 0) continue;
      const int32_t k = labels[link->from];
      s.from[at] = a;
      s.to[at] = node_local_[link->to];
      s.weight[at] = link->weight;
      s.link_lists[k][s.link_count[k]++] = at++;
    }
    return kStatusOk;
  }

 private:
  HostPool* pool_;
  CommApp* app_;
  GridExchange* x_;
  CallBlocks blocks_;
  int32_t d_;
  int32_t e_;
  int32_t* sizes_ = nullptr;
  int32_t* node_local_ = nullptr;
  RecurState* state_ = nullptr;
};

}  // namespace

int32_t lpRecurGrid(HostPool* pool, CommApp* app) {
  GridExchange* exchange = app->engine_state.grid_exchange;
  if (app->role != kRoleCaptain || exchange == nullptr || exchange->own_count == 0) return kStatusOk;
  // A node mark holds the worker's index plus one in a byte, so 300 threads give 255 workers; a
  // count of 0 gives one.
  const int32_t workers = std::clamp(app->thread_count, 1, kRecurMaxWorkers);
  GridRefinement refinement(pool, app, exchange);
  int32_t code = refinement.number_and_list(workers);
  if (code == kStatusOk) code = refinement.collect_links();
  if (code != kStatusOk) return code;
  RecurState& state = refinement.state();
  const CommOptions saved = app->options;
  setSubRunOptions(&app->options);
  state.first = 0;
  state.end = exchange->own_count;
  bool threads_left = false;
  code = runRecurPool(app, &state, workers, RecurHooks_SingleMachine(), &threads_left);
  app->options = saved;
  // Threads that never ended may still read the state and its arrays: the driver's pool keeps them,
  // also after the run, and the next exchange leaves them in place. The result stands.
  if (threads_left) {
    refinement.keep_arrays();
    exchange->refinement_kept = 1;
  }
  if (code != kStatusOk) return code;
  // With 3 small communities and two workers that made 4 and 2 pieces, the offsets are 3 and 7 and
  // the new count is 9.
  exchange->small_count = renumberPieces(&state, exchange->own_nodes, workers);
  return kStatusOk;
}
