/*
 * Splits communities in three timed steps that alternate worker commands with work on the calling
 * thread. The first command gives each node a component number within its worker's range, which
 * the driver then shifts so that no two workers share a number. The second command collects the
 * component pairs joined by links between workers, and a union-find over components, not nodes,
 * merges them. The order is fixed: the second command needs the shifted numbers and each worker's
 * first pair slot. Labels and count change only after the last step that can fail.
 */
#include "commlib/components/conn_comp_recur.h"

#include <algorithm>

#include "commlib/base/comm_worker.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/union_find.h"
#include "commlib/relay/relay.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/status.h"

namespace {

constexpr char16_t kStepOneText[] = u"connComp step 1: %lf";
constexpr char16_t kStepTwoText[] = u"connComp step2: %lf";
constexpr char16_t kStepThreeText[] = u"connComp step 3: %lf";

// The call's arrays, freed on every exit; the run-state fields are cleared with them.
class CallArrays {
 public:
  CallArrays(CommApp* app, HostPool* pool) : app_(app), pool_(pool) {}
  ~CallArrays() {
    CommEngineState& s = app_->engine_state;
    for (int32_t** field : {&s.comp_of_node, &s.comp_pair_own, &s.comp_pair_other, &new_numbers, &parents,
                            &root_numbers}) {
      if (*field != nullptr) host_pool_free(pool_, *field);
      *field = nullptr;
    }
  }
  CallArrays(const CallArrays&) = delete;
  CallArrays& operator=(const CallArrays&) = delete;

  template <typename T>
  bool take(int64_t count, bool zero, T** out) {
    return pool_array(pool_, count, zero, out);
  }

  int32_t* new_numbers = nullptr;
  int32_t* parents = nullptr;
  int32_t* root_numbers = nullptr;

 private:
  CommApp* app_;
  HostPool* pool_;
};

void debug_seconds(const CommApp* app, const char16_t* format, double since) {
  if (app->options.debug_level > 0)
    printLine(app->engine, app->role, app->journal, format, Clock_Seconds(nullptr) - since);
}

}  // namespace

int32_t connCompRecur(CommApp* app, HostPool* pool) {
  if (app->options.print_level > 1) postNote(app->engine, app->role, kLevelNote, HostCode{kMessageEngineComponents});
  CommEngineState& s = app->engine_state;
  CallArrays arrays(app, pool);
  if (!arrays.take(app->nodes, false, &s.comp_of_node)) return kStatusOutOfMemory;
  double clock = Clock_Seconds(nullptr);
  int32_t code = runThreadCommand(app, kCommandUnionLocalComponents);
  if (code != kStatusOk) return code;
  debug_seconds(app, kStepOneText, clock);
  // Restarted after the debug line, so step 2 covers the shifting of numbers and the taking of the
  // pair arrays as well as its command.
  clock = Clock_Seconds(nullptr);

  // Component numbers made global, thread 0's first; each thread's first pair slot.
  int64_t components = 0;
  int64_t pairs = 0;
  int64_t remote = 0;
  for (int32_t t = 0; t < app->thread_count; ++t) {
    CommWorker& worker = app->workers[t];
    // The range includes its last node. If thread 0 found 3 components and thread 1 found 2,
    // thread 1's numbers 0 and 1 become 3 and 4.
    for (int32_t n = s.thread_first_node[t]; n <= s.thread_last_node[t]; ++n)
      s.comp_of_node[s.first_node_id + n] += static_cast<int32_t>(components);
    // A running sum gives each worker its own stretch of the pair arrays: with 4 and 6 pairs the
    // starts are 0 and 4, so the workers can write without locking.
    worker.pair_start = pairs;
    components += worker.component_count;
    pairs += worker.links_to_other_workers;
    remote += worker.links_to_other_processes;
  }
  // Sized for the larger of the two link totals, though the unions below read only the first pairs
  // entries.
  const int64_t slots = std::max(pairs, remote);
  if (!arrays.take(slots, false, &s.comp_pair_own) || !arrays.take(slots, false, &s.comp_pair_other) ||
      !arrays.take(components, false, &arrays.new_numbers))
    return kStatusOutOfMemory;
  code = runThreadCommand(app, kCommandCollectCrossLinks);
  if (code != kStatusOk) return code;
  debug_seconds(app, kStepTwoText, clock);
  clock = Clock_Seconds(nullptr);

  if (!arrays.take(components + 1, true, &arrays.parents) ||
      !arrays.take(components + 1, false, &arrays.root_numbers))
    return kStatusOutOfMemory;
  const UnionFind sets(arrays.parents);
  // Components count from 0 and union-find positions from 1, hence the + 1 on both ends. Repeated
  // pairs are harmless: joining one set with itself changes nothing.
  for (int64_t p = 0; p < pairs; ++p) sets.unite(s.comp_pair_own[p] + 1, s.comp_pair_other[p] + 1);
  const int32_t count =
      sets.number(arrays.root_numbers, static_cast<int32_t>(components), [](int32_t) { return false; });
  // Looked up once per component, so the loop over the nodes needs just two array reads each. With
  // 5 components and the single pair 1 and 3, those two share a number and the count is 4.
  for (int64_t q = 0; q < components; ++q)
    arrays.new_numbers[q] = sets.number_of(arrays.root_numbers, static_cast<int32_t>(q) + 1);
  for (int32_t v = s.first_node_id; v < s.first_node_id + s.local_nodes; ++v)
    app->labels[v] = arrays.new_numbers[s.comp_of_node[v]];
  app->community_count = count;
  debug_seconds(app, kStepThreeText, clock);
  return kStatusOk;
}
