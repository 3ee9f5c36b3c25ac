/*
 * Splits every community into its connected parts by spreading the smallest node number along the
 * links inside it. connComp takes the arrays, starts each node at its own number and lets
 * GridSplit::converge alternate a lowering pass with an exchange until the summed change count is
 * zero; renumber then turns the surviving numbers into dense labels. comp_current holds the agreed
 * numbers and, in the command form, comp_new is the copy a pass lowers, so the two must be equal
 * again whenever a pass starts. The old labels must stay in place until renumber, because the
 * passes compare them to tell which links lie inside a community.
 */
#include "commlib/components/conn_comp_grid.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/components/grid_split_report.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// The call's arrays, all taken before the first exchange so that a process
// short of memory can say so while every process still listens; freed on
// every exit, with the run-state fields cleared.
class SplitArrays {
 public:
  SplitArrays(CommApp* app, HostPool* pool) : app_(app), pool_(pool) {}
  ~SplitArrays() {
    CommEngineState& s = app_->engine_state;
    for (int32_t** field : {&s.comp_current, &s.comp_new, &new_numbers, &lengths, &offsets, &own_indexes, &own_values,
                            &indexes, &values})
      release(field);
    release(&used);
  }
  SplitArrays(const SplitArrays&) = delete;
  SplitArrays& operator=(const SplitArrays&) = delete;

  bool take(bool command_form, int32_t ranks) {
    CommEngineState& s = app_->engine_state;
    const int64_t n = app_->nodes;
    // The same integer division as the choice in converge, so a total that passes that test fits
    // the lists: with 100 nodes the capacity is 33 and at most 32 lowered numbers travel.
    capacity = static_cast<int32_t>(n / 3);
    // The bitmap has one bit per possible number, n / 8 + 1 bytes, and starts zeroed because
    // renumber only ever sets bits in it.
    bool ok = pool_array(pool_, n, false, &s.comp_current) && pool_array(pool_, n, false, &new_numbers) &&
              pool_array(pool_, (n + 8) / 8, true, &used);
    if (ok && command_form)
      ok = pool_array(pool_, n, false, &s.comp_new) && pool_array(pool_, ranks, false, &lengths) &&
           pool_array(pool_, ranks, false, &offsets) && pool_array(pool_, capacity, false, &own_indexes) &&
           pool_array(pool_, capacity, false, &own_values) && pool_array(pool_, capacity, false, &indexes) &&
           pool_array(pool_, capacity, false, &values);
    return ok;
  }

  int32_t* new_numbers = nullptr;
  uint8_t* used = nullptr;
  // The compact exchange: fewer than N / 3 lowered numbers, listed and received.
  int32_t capacity = 0;
  int32_t* lengths = nullptr;
  int32_t* offsets = nullptr;
  int32_t* own_indexes = nullptr;
  int32_t* own_values = nullptr;
  int32_t* indexes = nullptr;
  int32_t* values = nullptr;

 private:
  template <typename T>
  void release(T** field) {
    if (*field != nullptr) host_pool_free(pool_, *field);
    *field = nullptr;
  }

  CommApp* app_;
  HostPool* pool_;
};

// The full form's walk on the driver's thread, lowering the numbers in place;
// every node record in which a number fell counts once.
int64_t lower_in_place(CommApp* app) {
  CommEngineState& s = app->engine_state;
  int32_t* current = s.comp_current;
  const int32_t* labels = app->labels;
  int64_t changes = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    CommWorker& worker = app->workers[k];
    worker.changed_count = 0;
    forEachNodeRecord(s.page_lists[k], [&](const AdjacencyRecord& record) {
      const int32_t u = record.node;
      bool fell = false;
      for (int32_t e = 0; e < record.count; ++e) {
        const int32_t v = record.neighbours[e];
        if (labels[v] != labels[u]) continue;
        // Read afresh for every link, since an earlier link may have lowered either end. If nodes
        // 5, 2 and 7 hold their own numbers, the link 5-2 sets 5 to 2 and the link 5-7 then sets 7
        // to 2 within the same walk.
        const int32_t x = current[u];
        const int32_t y = current[v];
        if (y < x) current[u] = y;
        if (x < y) current[v] = x;
        // Either end counts, so a record is counted even when only a neighbour fell. The sum need
        // not equal the number of lowered nodes; this form needs it only to see whether anything
        // moved.
        fell = fell || x != y;
      }
      if (fell) ++worker.changed_count;
    });
    changes += worker.changed_count;
  }
  return changes;
}

class GridSplit {
 public:
  GridSplit(CommApp* app, SplitArrays* arrays) : app_(app), s_(app->engine_state), a_(arrays) {}

  // Iterations until no process lowers a number; 0 or the first failure.
  int32_t converge(bool command_form) {
    const bool captain = app_->role == kRoleCaptain;
    // The loop ends because numbers only fall and none goes below 0. The general lowers nothing
    // itself but joins each exchange with a change count of 0.
    for (;;) {
      int64_t changes = 0;
      if (captain && command_form) {
        const int32_t code = runThreadCommand(app_, kCommandSpreadMinComponent);
        if (code != kStatusOk) return code;
        for (int32_t k = 0; k < app_->thread_count; ++k) changes += app_->workers[k].changed_count;
      } else if (captain) {
        changes = lower_in_place(app_);
      }
      // The total and whether only the lowered numbers travel, decided by the general.
      int64_t decision[2] = {changes, 0};
      const bool general = app_->role == kRoleGeneral;
      int32_t code = grid_sum_at_general(general, decision, 1);
      if (code == kStatusOk && general) {
        if (app_->options.debug_level > 0)
          printLine(app_->engine, app_->role, app_->journal, u"connComp nChanges: %d", decision[0]);
        // With 100 nodes the limit is 33: 32 changes travel as lists, 33 as the whole array. Below
        // 3 nodes the limit is 0, so the lists are not used.
        decision[1] = command_form && decision[0] < app_->nodes / 3 ? 1 : 0;
      }
      if (code == kStatusOk) code = grid_broadcast(decision, 2);
      // The broadcast gives every process the same total, so all of them leave the loop in the
      // same iteration and none waits in an exchange the others skipped.
      if (code != kStatusOk || decision[0] == 0) return code;
      if (!command_form) {
        code = grid_all_min(s_.comp_current, s_.comp_current, app_->nodes);
      } else if (decision[1] == 0) {
        code = grid_all_min(s_.comp_new, s_.comp_current, app_->nodes);
        // The next pass and the search for lowered numbers both rely on the two arrays being equal
        // at the start, so the combined minimum is copied back.
        if (code == kStatusOk) std::copy(s_.comp_current, s_.comp_current + app_->nodes, s_.comp_new);
      } else {
        code = exchange_lowered(changes);
      }
      if (code != kStatusOk) return code;
    }
  }

  // Numbers the communities in ascending order of their smallest node.
  void renumber() {
    const int32_t n = app_->nodes;
    // Marks each number still in use, highest bit first: number 10 sets 0x20 in byte 1. With the
    // numbers 0, 1, 0, 1, 4 the marks are 0, 1 and 4, which become 0, 1 and 2, and the labels end
    // as 0, 1, 0, 1, 2.
    for (int32_t i = 0; i < n; ++i) a_->used[s_.comp_current[i] / 8] |= static_cast<uint8_t>(0x80 >> (s_.comp_current[i] % 8));
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k)
      if ((a_->used[k / 8] & (0x80 >> (k % 8))) != 0) a_->new_numbers[k] = count++;
    // new_numbers is filled only at marked positions, and every value looked up here was marked
    // above.
    for (int32_t i = 0; i < n; ++i) app_->labels[i] = a_->new_numbers[s_.comp_current[i]];
    app_->community_count = count;
  }

 private:
  // The compact exchange: every process lists the numbers it lowered, in
  // ascending node order, and every process takes the smallest it receives.
  int32_t exchange_lowered(int64_t changes) {
    int32_t listed = 0;
    // Here changes is this process's own count, not the grid's total, so the scan stops once the
    // last lowered node is listed; the general, with 0, lists nothing.
    for (int32_t i = 0; i < app_->nodes && listed < changes && listed < a_->capacity; ++i) {
      if (s_.comp_new[i] == s_.comp_current[i]) continue;
      a_->own_indexes[listed] = i;
      a_->own_values[listed] = s_.comp_new[i];
      ++listed;
    }
    int32_t code = grid_all_gather(listed, a_->lengths);
    if (code != kStatusOk) return code;
    int64_t total = 0;
    for (int32_t r = 0; r <= app_->general_rank; ++r) {
      // Clamped so that the 64-bit running total always fits the 32-bit offset; a clamped offset
      // is not used, because the check below then returns first.
      a_->offsets[r] = static_cast<int32_t>(std::min<int64_t>(total, a_->capacity));
      total += a_->lengths[r];
    }
    // Every process sees the same lengths, so a list that cannot be held stops all of them alike.
    if (total > a_->capacity) {
      grid_note_agreed_failure();
      return kStatusBadArgument;
    }
    code = grid_all_gather_counts(a_->own_indexes, listed, a_->indexes, a_->lengths, a_->offsets);
    if (code == kStatusOk) code = grid_all_gather_counts(a_->own_values, listed, a_->values, a_->lengths, a_->offsets);
    if (code != kStatusOk) return code;
    for (int64_t p = 0; p < total; ++p) {
      const int32_t i = a_->indexes[p];
      if (i < 0 || i >= app_->nodes) return kStatusBadArgument;
      // Two captains may have lowered the same node, so it can appear twice: values 4 and 2 for
      // one node leave 2 in whichever order they come. A process receives its own list too, which
      // brings comp_current level with comp_new.
      s_.comp_current[i] = std::min(s_.comp_current[i], a_->values[p]);
      s_.comp_new[i] = std::min(s_.comp_new[i], a_->values[p]);
    }
    return kStatusOk;
  }

  CommApp* app_;
  CommEngineState& s_;
  SplitArrays* a_;
};

}  // namespace

int32_t connComp(CommApp* app, HostPool* pool) {
  if (!grid_bound()) return kStatusBadArgument;
  const double start = noteGridSplitStart(app);
  const bool command_form = app->engine_state.new_id_count == 0;
  SplitArrays arrays(app, pool);
  // The general has the highest rank, so its rank + 1 is the number of processes that each
  // contribute a length and an offset.
  int32_t short_of_memory = arrays.take(command_form, app->general_rank + 1) ? 0 : 1;
  int32_t code = grid_all_sum(&short_of_memory);
  if (code != kStatusOk) return code;
  if (short_of_memory != 0) {
    grid_note_agreed_failure();
    return kStatusOutOfMemory;
  }

  CommEngineState& s = app->engine_state;
  std::iota(s.comp_current, s.comp_current + app->nodes, 0);
  if (command_form) std::copy(s.comp_current, s.comp_current + app->nodes, s.comp_new);
  GridSplit split(app, &arrays);
  code = split.converge(command_form);
  if (code != kStatusOk) return code;
  split.renumber();
  reportGridSplitEnd(app, start);
  return kStatusOk;
}
