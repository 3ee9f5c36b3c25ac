/*
 * Computes reach separately inside each labelled group of nodes and gathers the results in the
 * caller's work record, numbered as in the full graph. GraphReach_CompByGroup checks the inputs,
 * clears the flags and drives a GroupRun, whose prepare must succeed before run_groups. For each
 * group that holds a source, the run builds a subgraph, translates the sources into it, computes
 * into a private work record and copies flags and entries back. An interruption between groups
 * keeps what is done and is reported through the work record, not the return value.
 */
#include "brontelk/src/reach/reach_by_group.h"

#include <algorithm>
#include <cstring>

#include "brontelk/src/reach/reach_group_checks.h"
#include "brontelk/src/reach/reach_messages.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_source_list.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/util/array_sort.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/link_table/group_subgraph.h"
#include "core/util/int_pair.h"
#include "core/link_table/link_table.h"
#include "core/threads/stopwatch.h"
#include "core/settings/ext_settings.h"
#include "core/settings/interrupt_pace.h"
#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "host/status.h"

namespace {

// The temporaries of one run, freed whatever way the run ends.
class GroupRun {
 public:
  // Keeps the pointers without owning them, so the table, labels, options and caller's work must
  // outlive the run.
  GroupRun(GraphExtSettings* settings, const GraphLinkTable* table, const int32_t* labels,
           const GraphBuildOptions* build, const GraphReachOptions* options, GraphReachWork* work,
           const GraphExtSettings* polled)
      : settings_(settings),
        table_(table),
        labels_(labels),
        build_(build),
        options_(options),
        work_(work),
        pace_(polled) {}
  // The owned pointers start as null, so a run whose prepare failed halfway releases just what it
  // obtained.
  ~GroupRun() {
    HostPool* pool = settings_->pool;
    for (void* block : {static_cast<void*>(pairs_), static_cast<void*>(node_map_), static_cast<void*>(group_sources_),
                        static_cast<void*>(skip_)})
      if (block != nullptr) host_pool_free(pool, block);
    GraphReach_FreeWork(private_);
  }
  GroupRun(const GroupRun&) = delete;
  GroupRun& operator=(const GroupRun&) = delete;

  // Sizes and orders the groups and marks those that hold a source. Labels and sources serve as
  // array indexes here without a test, so labels must not be negative and sources must lie in 0 to
  // n - 1.
  int32_t prepare(int32_t k, const int32_t* sources) {
    const int32_t n = table_->node_count;
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) largest = std::max(largest, labels_[i]);
    // Labels may have gaps: 0, 2, 2 gives three groups with sizes 1, 0 and 2, and run_groups
    // passes over the empty one. A table without nodes still gives one group, so no array sized by
    // groups_ has zero length.
    groups_ = largest + 1;
    HostPool* pool = settings_->pool;
    pairs_ = static_cast<IntPair*>(host_pool_alloc(pool, sizeof(IntPair) * static_cast<size_t>(groups_), true));
    if (pairs_ == nullptr) return kStatusOutOfMemory;
    for (int32_t g = 0; g < groups_; ++g) pairs_[g].first = g;
    for (int32_t i = 0; i < n; ++i) ++pairs_[labels_[i]].second;
    // After sorting, a position no longer equals its label, which is why each pair carries the
    // label in first and skip_ is indexed by that.
    Array_Sort(pairs_, groups_, sizeof(IntPair), IntPair_CompareSecond);
    node_map_ =
        static_cast<int32_t*>(host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(std::max(n, 1)), false));
    // A source may be listed more than once, so a group can receive more than n of them.
    group_sources_ =
        static_cast<int32_t*>(host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(std::max({n, k, 1})), false));
    skip_ = static_cast<int32_t*>(host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(groups_), false));
    if (node_map_ == nullptr || group_sources_ == nullptr || skip_ == nullptr) return kStatusOutOfMemory;
    // Every group starts out skipped, and each source then clears its own group's mark. Several
    // sources in one group clear the same mark, and the group still runs once.
    for (int32_t g = 0; g < groups_; ++g) skip_[g] = 1;
    for (int32_t i = 0; i < k; ++i) skip_[labels_[sources[i]]] = 0;
    int32_t status = kStatusOk;
    // Made for all n nodes, so one record is large enough for each group's subgraph in turn.
    private_ = GraphReach_CreateWork(n, options_, &status);
    return status;
  }

  // 7 when the interrupt check asks to stop between two groups.
  int32_t run_groups(int32_t k, const int32_t* sources, int32_t tag) {
    for (int32_t p = 0; p < groups_; ++p) {
      const IntPair pair = pairs_[p];
      if (pair.second == 0 || skip_[pair.first] != 0) continue;
      skip_[pair.first] = 1;
      const int32_t rc = run_group(pair.first, k, sources, tag);
      if (rc != kStatusOk) return rc;
    }
    return kStatusOk;
  }

 private:
  int32_t run_group(int32_t g, int32_t k, const int32_t* sources, int32_t tag) {
    const int32_t n = table_->node_count;
    // Entries left from the previous group would let that group's sources pass the -1 test below.
    std::fill(node_map_, node_map_ + n, -1);
    int32_t status = kStatusOk;
    Graph* subgraph = GraphGroups_SubgraphByLabel(settings_, table_, labels_, g, node_map_, build_, &status);
    if (subgraph == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
    // The private record is reused, so without this the previous group's entries would be copied
    // to the caller again.
    private_->entry_count = 0;
    // Sources keep their order and repetitions. For sources 4, 1, 4, with node 4 mapped to 0 and
    // node 1 outside the group, the list becomes 0, 0 and listed is 2.
    int32_t listed = 0;
    for (int32_t i = 0; i < k; ++i)
      if (node_map_[sources[i]] != -1) group_sources_[listed++] = node_map_[sources[i]];
    if (listed > 0) status = compute(subgraph, listed, tag, g);
    // The node map's reset, then one search of the subgraph per listed source.
    const int64_t work = n + listed * (int64_t{Graph_NodeCount(subgraph)} + 2 * Graph_LinkCount(subgraph));
    // The work estimate reads the subgraph's counts and so has to come before this. With n = 100,
    // two listed sources and a subgraph of 10 nodes and 15 links, it is 100 + 2 * (10 + 30) = 180.
    Graph_Destroy(subgraph);
    // Asked only once the group's results are merged, so an interruption never leaves half a group
    // behind. A failure takes precedence over it.
    if (status == kStatusOk && pace_.stop_after(work)) return kStatusInterrupted;
    return status;
  }

  int32_t compute(const Graph* subgraph, int32_t listed, int32_t tag, int32_t g) {
    const int32_t rc = GraphReach_CompGroup(subgraph, listed, group_sources_, tag, g, options_, private_);
    if (rc != kStatusOk) return rc;
    // A group the computation refused adds no entry; its reason stays visible.
    if (private_->status != 0) {
      // Keeps the first refusal; later ones do not replace it, and the remaining groups still run.
      if (work_->status == 0) work_->status = private_->status;
      return kStatusOk;
    }
    // Touches the flags of this group's nodes only, so results of the other groups stay in place.
    for (int32_t j = 0; j < Graph_NodeCount(subgraph); ++j)
      work_->reached_flags[full_index(subgraph, j)] = private_->reached_flags[j];
    for (int32_t e = 0; e < private_->entry_count; ++e) {
      int32_t status = kStatusOk;
      GraphReachEntry* entry = GraphReach_AppendEntry(work_, &status);
      if (entry == nullptr) return status;
      *entry = private_->entries[e];
      // The copied entry still names its source by subgraph index; the other fields are passed on
      // as they are.
      entry->source = full_index(subgraph, private_->entries[e].source);
    }
    return kStatusOk;
  }

  // Relies on each subgraph node carrying its full-graph index in this attribute, since its
  // position j means something only inside the subgraph.
  static int32_t full_index(const Graph* subgraph, int32_t j) {
    return GraphNode_GetInt(Graph_GetNode(subgraph, j), subgraph, kNodeAttrIndex, -1);
  }

  GraphExtSettings* settings_;
  const GraphLinkTable* table_;
  const int32_t* labels_;
  const GraphBuildOptions* build_;
  const GraphReachOptions* options_;
  GraphReachWork* work_;
  int32_t groups_ = 0;
  IntPair* pairs_ = nullptr;
  int32_t* node_map_ = nullptr;
  int32_t* group_sources_ = nullptr;
  int32_t* skip_ = nullptr;
  GraphReachWork* private_ = nullptr;
  InterruptPace pace_;
};

// Adds to the totals instead of setting them, so repeated calls with one work record accumulate
// their time.
void add_run_time(GraphReachWork* work) {
  if (work->stopwatch == nullptr) return;
  work->cpu_seconds += Stopwatch_CpuSeconds(work->stopwatch);
  work->elapsed_seconds += Stopwatch_RealSeconds(work->stopwatch);
}

}  // namespace

int32_t GraphReach_CompByGroup(const GraphLinkTable* table, const GraphBuildOptions* build,
                               const GraphReachOptions* options, const int32_t* labels, int32_t count,
                               const int32_t* sources, int32_t tag, GraphReachWork* work) {
  if (work == nullptr) return kStatusBadArgument;
  if (work->stopwatch != nullptr) {
    // A stopwatch that fails to start ends the call before the work's status or flags are touched.
    const int32_t rc = Stopwatch_Start(work->stopwatch);
    if (rc != kStatusOk) return rc;
  }
  work->status = 0;
  GraphExtSettings* settings = options != nullptr ? options->settings : nullptr;
  const ReachGroupInputs inputs{table, build, options, labels, count, sources, 1, 1, u"GraphReach_CompByGroup"};
  int32_t status = kStatusOk;
  if (settings == nullptr || settings->pool == nullptr || work->reached_flags == nullptr) {
    work->status = -2;
    status = kStatusBadArgument;
  } else if (ReachGroups_Check(settings, inputs, work, &status)) {
    // With the option set, nothing is cleared here, and nodes of groups that are not computed keep
    // the flags they came with.
    if (options->clear_while_counting == 0)
      std::memset(work->reached_flags, 0, sizeof(int32_t) * static_cast<size_t>(table->node_count));
    // The run lives only in this block, so its temporaries are freed before the time is added
    // below.
    GroupRun run(settings, table, labels, build, options, work, host_on_flagged_calling_thread() ? nullptr : settings);
    status = run.prepare(count, sources);
    if (status == kStatusOk) status = run.run_groups(count, sources, tag);
    if (status == kStatusInterrupted) {
      // The entries of the groups done stay.
      work->status = kStatusInterrupted;
      Reach_Send(settings, kLevelWarning, kMessageReachInterrupted);
      // The caller sees success and has to look at work->status to learn that groups are missing.
      status = kStatusOk;
    }
    // A subgraph or a group's computation that failed ends the run at once,
    // without its time; running out of memory ends it as a run.
    if (status != kStatusOk && status != kStatusOutOfMemory) return status;
  }
  // Also reached after refused inputs, an interruption or running out of memory, so these runs
  // count towards the time too.
  add_run_time(work);
  return status;
}
