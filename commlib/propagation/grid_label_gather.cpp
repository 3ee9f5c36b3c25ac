/*
 * Carries newly chosen labels from the captains' node states into the label array of every grid
 * process. start makes the arrays that the sparse path fills; after it, sum_changes comes before
 * share_labels, because the summed total decides the path. General and captains must make these
 * calls together, the general taking part with no nodes of its own.
 */
#include "commlib/propagation/grid_label_gather.h"

#include "commlib/base/grid_calls.h"
#include "commlib/base/label_node_state.h"
#include "community/state/pool_array.h"
#include "host/status.h"

GridLabelGather::~GridLabelGather() {
  host_pool_release(pool_, counts_);
  host_pool_release(pool_, offsets_);
  host_pool_release(pool_, changed_nodes_);
  host_pool_release(pool_, changed_labels_);
}

int32_t GridLabelGather::start() {
  const int32_t ranks = app_->general_rank + 1;
  const int32_t local = app_->role == kRoleCaptain ? app_->engine_state.local_nodes : 0;
  const bool made = pool_array(pool_, ranks, false, &counts_) && pool_array(pool_, ranks, false, &offsets_) &&
                    pool_array(pool_, local, false, &changed_nodes_) && pool_array(pool_, local, false, &changed_labels_);
  return made ? kStatusOk : kStatusOutOfMemory;
}

int32_t GridLabelGather::sum_changes(int32_t* ch) {
  return grid_sum_at_general(app_->role == kRoleGeneral, ch, 1);
}

int32_t GridLabelGather::share_labels(int32_t total) {
  // The stop tests count the nodes that were named by labels.
  const int32_t named = app_->nodes - app_->engine_state.new_id_count;
  // A captain's value rests on its own count and is overwritten by the broadcast, so all processes
  // take the same path. With 900 named nodes, 299 changes go sparse and 300 do not.
  int32_t sparse = total < named / 3 ? 1 : 0;
  int32_t code = grid_broadcast(&sparse, 1);
  if (code != kStatusOk) return code;
  if (sparse == 0) return share_stretches();
  int32_t listed = 0;
  if (app_->role == kRoleCaptain) {
    const CommEngineState& s = app_->engine_state;
    for (int32_t i = 0; i < s.local_nodes; ++i) {
      const int32_t node = s.first_node_id + i;
      const int32_t label = app_->label_states[i].new_label;
      if (label == app_->labels[node]) continue;
      changed_nodes_[listed] = node;
      changed_labels_[listed] = label;
      ++listed;
    }
  }
  return share_changed(listed);
}

int32_t GridLabelGather::share_changed(int32_t listed) {
  int32_t total = listed;
  int32_t code = grid_all_sum(&total);
  if (code == kStatusOk) code = grid_all_gather(listed, counts_);
  if (code != kStatusOk) return code;
  // The lists differ in length, so their lengths are gathered first: counts 2, 0 and 3 give
  // offsets 0, 2 and 2.
  int32_t running = 0;
  for (int32_t r = 0; r <= app_->general_rank; ++r) {
    offsets_[r] = running;
    running += counts_[r];
  }
  int32_t* nodes = nullptr;
  int32_t* labels = nullptr;
  if (!pool_array(pool_, total, false, &nodes) || !pool_array(pool_, total, false, &labels)) {
    host_pool_release(pool_, nodes);
    return kStatusOutOfMemory;
  }
  code = grid_all_gather_counts(changed_nodes_, listed, nodes, counts_, offsets_);
  if (code == kStatusOk) code = grid_all_gather_counts(changed_labels_, listed, labels, counts_, offsets_);
  // The pairs are applied only after both gathers succeeded, so a failed one leaves the labels as
  // they were.
  if (code == kStatusOk)
    for (int32_t j = 0; j < total; ++j) app_->labels[nodes[j]] = labels[j];
  host_pool_release(pool_, nodes);
  host_pool_release(pool_, labels);
  return code;
}

int32_t GridLabelGather::share_stretches() {
  const CommEngineState& s = app_->engine_state;
  // The in-place gather takes each captain's part from the label array itself, so the new labels
  // must be there first.
  if (app_->role == kRoleCaptain)
    for (int32_t i = 0; i < s.local_nodes; ++i) app_->labels[s.first_node_id + i] = app_->label_states[i].new_label;
  return grid_all_gather_in_place(app_->labels, s.rank_node_counts, s.rank_node_offsets);
}
