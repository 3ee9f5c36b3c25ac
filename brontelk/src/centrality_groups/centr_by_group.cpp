/*
 * Runs the selected centrality measures inside each node group of a link table and gathers the
 * per-node results in one state. One run object first turns the host's labels into a list of
 * groups in ascending size; the front part goes to worker threads with one thread per group, and
 * the rest is run in a loop on the calling thread. Results travel two ways: a non-zero return code
 * means a failure, while refusals, interruptions and group outcomes sit in the state's status with
 * a zero return. The closing step folds the two together, and the destructor releases whatever was
 * taken.
 */
#include "brontelk/src/centrality_groups/centr_by_group.h"

#include <algorithm>
#include <climits>

#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_groups/centr_group_grid.h"
#include "brontelk/src/centrality_groups/centr_group_labels.h"
#include "brontelk/src/centrality_groups/centr_group_progress.h"
#include "brontelk/src/centrality_groups/centr_group_work.h"
#include "brontelk/src/centrality_run/centr_driver.h"
#include "brontelk/src/centrality_run/centr_report_measure.h"
#include "brontelk/src/centrality_run/centr_run_checks.h"
#include "core/containers/int_vector.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/group_labels.h"
#include "core/link_table/group_partition.h"
#include "core/link_table/group_subgraph.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/settings/separator_report.h"
#include "core/settings/settings_report.h"
#include "core/threads/stopwatch.h"
#include "core/threads/thread_set.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_run.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr HostCode kMessageRunStart{0x82fff1a7u};          // [2]
constexpr HostCode kMessageGroupsTitle{0x82fff0f0u};       // [2]
constexpr HostCode kMessageGroupsIntro{0x82fff0f2u};       // [2]
constexpr HostCode kMessageWorkerThreads{0x82fff1afu};     // [2] threads
constexpr HostCode kMessageNoWorkerThreads{0x82fff1aeu};   // [2]
constexpr HostCode kMessageProgressHeader1{0x82fff0e7u};   // [100]
constexpr HostCode kMessageProgressHeader2{0x82fff0e8u};   // [100]
constexpr HostCode kMessageProgressRow{0x82fff0edu};       // [101] name, done, percent, cpu, real
constexpr HostCode kMessageWorkerFailed{0x82fff009u};      // [4]
constexpr HostCode kMessageNoConvergence{0x82fff283u};     // [4]
constexpr HostCode kMessageNotUnique{0x82fff1cbu};         // [4]
constexpr HostCode kMessageLargeGroups{0x82fff1b1u};       // [2]
constexpr HostCode kMessageLargeGroup{0x82fff1b2u};        // [2] position, groups, size
constexpr HostCode kMessageInterrupted{0x82fff0dau};       // [3]
constexpr int32_t kStatusRunError = -2;
constexpr int32_t kStatusNoConvergence = -20;
constexpr int32_t kStatusNotUnique = -21;
constexpr int64_t kMillisecondsPerSecond = 1000;

// Everything one run takes; released whatever the path out, the workers first.
class ByGroupRun {
 public:
  // Reads options and its settings at once, so the caller must have checked both pointers. The
  // table and the labels are only stored here; steps checks them, which lets a null one still pass
  // through finish and be recorded in the state.
  ByGroupRun(const GraphLinkTable* table, const GraphBuildOptions* build, const int32_t* labels,
             GraphCentrOptions* options, GraphCentrState* state)
      : table_(table),
        build_(build),
        host_labels_(labels),
        options_(options),
        state_(state),
        settings_(options->settings),
        pool_(settings_->pool),
        print_(options->print_level),
        threads_(options->threads),
        grid_(settings_->grid_binding) {}

  // The workers go first because their job data points at the labels, the partition's lists and
  // the work lists; freeing any of those earlier would leave a worker with dangling pointers.
  ~ByGroupRun() {
    release_workers();
    if (new_index_ != nullptr) host_pool_free(pool_, new_index_);
    if (group_state_ != nullptr) GraphCentr_FreeState(group_state_);
    if (groups_ != nullptr) host_pool_free(pool_, groups_);
    GraphGroups_Free(partition_);
    CentrGroupLabels_Free(pool_, &labels_);
    Stopwatch_Free(stopwatch_);
  }
  ByGroupRun(const ByGroupRun&) = delete;
  ByGroupRun& operator=(const ByGroupRun&) = delete;

  // The status is cleared before the steps because they test it after each phase to decide whether
  // to go on. finish runs after every outcome, early returns included, so the times, the closing
  // report and the grid's end message do not depend on how far the run came.
  int32_t run(int32_t selection_count, const int32_t* selection) {
    state_->status = kStatusOk;
    int32_t code = steps(selection_count, selection);
    finish(&code);
    return code;
  }

 private:
  // Carries out the run in order and stops at the first problem. A returned code is a failure that
  // finish turns into the run-error status; a return of 0 with a status set is an outcome to be
  // kept as it is. Each caller of a phase must therefore test both.
  int32_t steps(int32_t selection_count, const int32_t* selection) {
    // Without a timer service stopwatch_ stays null and finish leaves the state's two time fields
    // untouched.
    if (settings_->timer_service != nullptr) {
      int32_t status = kStatusOk;
      stopwatch_ = Stopwatch_Create(settings_, &status);
      if (status == kStatusOk) status = Stopwatch_Start(stopwatch_);
      if (status != kStatusOk) return status;
    }
    if (print_ > 0) Settings_Report(settings_, kLevelNote, kMessageRunStart);
    if (table_ == nullptr || host_labels_ == nullptr) return kStatusBadArgument;
    // A refusal is the checks' verdict on the input, not a failure: it goes into the status and
    // the call returns 0. For example -4 from the checks ends as status -4, where a returned code
    // would have ended as -2.
    const int32_t refusal = centr_table_checks(table_, build_->graph_type, options_);
    if (refusal != kStatusOk) {
      state_->status = refusal;
      return kStatusOk;
    }
    // The workers fill the state's thread slots: a state made for fewer threads cannot take them.
    if (state_->threads == nullptr || state_->threads->workers == nullptr || state_->threads->count < threads_)
      return kStatusBadArgument;
    if (print_ >= 2) {
      Settings_ReportSeparator(settings_);
      Settings_Report(settings_, kLevelNote, kMessageGroupsTitle);
      Settings_Report(settings_, kLevelNote, kMessageGroupsIntro);
      Settings_ReportSeparator(settings_);
    }
    int32_t code = take_groups(selection_count, selection);
    if (code != kStatusOk) return code;
    // Sent before the test for an empty list, so that a run without groups also reports its zero
    // counts at this point.
    grid_.send_counts(groups_, group_count_);
    if (group_count_ == 0) return kStatusOk;
    if (print_ >= 2) {
      if (threads_ > 1)
        Settings_Report(settings_, kLevelNote, kMessageWorkerThreads, static_cast<int64_t>(threads_));
      else
        Settings_Report(settings_, kLevelNote, kMessageNoWorkerThreads);
    }
    int32_t dealt = 0;
    code = run_workers(&dealt);
    if (code != kStatusOk || state_->status != kStatusOk) return code;
    // The worker phase is over, so its threads and job data go before the large groups start using
    // the run's full thread count. The destructor calls this again, which is harmless for the job
    // data because its pointers are cleared.
    release_workers();
    // The dealt groups are the front of the ascending list, so the number dealt is also the index
    // of the first large group. With sizes 3, 8, 40, 900 and 5000 and a limit of 100, three are
    // dealt and the large run starts at index 3.
    if (dealt < group_count_) {
      code = run_large_groups(dealt);
      if (code != kStatusOk || state_->status != kStatusOk) return code;
    }
    // Catches an interruption that came in after the last group was started; the run then ends as
    // interrupted even though its results have been merged.
    if (GraphExtSettings_Interrupted(settings_)) {
      state_->status = kStatusInterrupted;
      return kStatusOk;
    }
    // Workers that ran groups leave a memory figure: their phase had its report.
    if (print_ > 0 && phase_memory_ == 0) return report_phase(options_, false);
    return kStatusOk;
  }

  // The partition's view without the empty pairs of gaps in the labels and
  // without the nodes that join no group.
  int32_t take_groups(int32_t selection_count, const int32_t* selection) {
    const int32_t n = table_->node_count;
    const GroupLabelScan scan = GroupLabels_Scan(host_labels_, n, true);
    if (!scan.accepted) {
      GroupLabels_ReportRefused(settings_);
      return kStatusBadArgument;
    }
    // From here on the run uses labels_.labels and not the host's array, since the group numbers
    // in the partition refer to the renumbered labels whenever a negative label was present.
    int32_t code = CentrGroupLabels_Make(pool_, n, host_labels_, scan.group_count, &labels_);
    if (code != kStatusOk) return code;
    partition_ = GraphGroups_Partition(settings_, print_, table_, labels_.labels, options_->min_group_size,
                                       selection_count, selection, &code);
    if (partition_ == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
    const int32_t view_count = partition_->view_count;
    // Sized for the whole view, which bounds what the filter below can keep; the minimum of one
    // avoids a request for zero bytes.
    groups_ = static_cast<IntPair*>(
        host_pool_alloc(pool_, sizeof(IntPair) * static_cast<size_t>(std::max(view_count, 1)), false));
    if (groups_ == nullptr) return kStatusOutOfMemory;
    for (int32_t i = 0; i < view_count; ++i) {
      const IntPair pair = partition_->view[i];
      // Labels 5, -1, 2, 5 become 1, 2, 0, 1 with 2 as the unlabelled group, so a view holding
      // groups 0, 1 and 2 keeps only 0 and 1. Without negative labels unlabelled is -1 and only
      // empty pairs are dropped. The order of the view is preserved, which the split between small
      // and large groups relies on.
      if (pair.second > 0 && pair.first != labels_.unlabelled) groups_[group_count_++] = pair;
    }
    return kStatusOk;
  }

  // The groups up to option 110 nodes, dealt by size to the workers. *dealt
  // tells how many groups they took.
  int32_t run_workers(int32_t* dealt) {
    ThreadSet* set = state_->threads;
    int32_t code = kStatusOk;
    lists_ = WorkList_Create(settings_, threads_, group_count_, &code);
    if (lists_ == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
    *dealt = WorkList_DealBySize(lists_, groups_, group_count_, options_->group_thread_limit, threads_);
    // Kept as a member because every job holds its address for as long as the workers live. The
    // thread count becomes 1 since the parallel work here is across groups, not inside one.
    worker_options_ = *options_;
    worker_options_.threads = 1;
    // Zero-filled so that release_workers can tell the slots that were set from those never
    // reached when a later allocation or worker creation fails.
    works_ = static_cast<GraphCentrGroupWork**>(
        host_pool_alloc(pool_, sizeof(GraphCentrGroupWork*) * static_cast<size_t>(threads_), true));
    if (works_ == nullptr) return kStatusOutOfMemory;
    for (int32_t t = 0; t < threads_; ++t) {
      auto* work = static_cast<GraphCentrGroupWork*>(host_pool_alloc(pool_, sizeof(GraphCentrGroupWork), true));
      if (work == nullptr) return kStatusOutOfMemory;
      // Stored before the worker is created, so a failed creation still leaves the job data where
      // release_workers finds it.
      works_[t] = work;
      *work = GraphCentrGroupWork{{table_, build_, labels_.labels, &lists_->entries[t], partition_->node_lists,
                                   partition_->link_lists},
                                  state_, &worker_options_};
      set->workers[t] = Worker_Create(settings_, t, GraphCentr_GroupWorker, work, set->lock, &code);
      if (set->workers[t] == nullptr) {
        Settings_Report(settings_, kLevelError, kMessageWorkerFailed);
        return code != kStatusOk ? code : kStatusOutOfMemory;
      }
    }
    if (print_ >= 2) {
      Settings_Report(settings_, kLevelTableHeader, kMessageProgressHeader1);
      Settings_Report(settings_, kLevelTableHeader, kMessageProgressHeader2);
    }
    // Lives on this stack frame and is handed to the wait by address, so it must stay in scope
    // until Workers_Run returns.
    CentrGroupProgress progress{};
    progress.rows.workers = set->workers;
    progress.rows.count = threads_;
    progress.rows.settings = settings_;
    progress.rows.stopwatch = stopwatch_;
    progress.rows.run_lock = set->lock;
    progress.rows.lock_held = &set->lock_held;
    progress.rows.print_level = print_;
    progress.rows.row_code = kMessageProgressRow;
    progress.rows.total = group_count_;
    ProgressName_Fill(progress.rows.name, u"centrality");
    progress.grid = &grid_;
    // The checks keep option 112 within 32-bit milliseconds only for the searches.
    const int64_t interval =
        std::clamp<int64_t>(int64_t{options_->progress_interval} * kMillisecondsPerSecond, 1, INT32_MAX);
    const WorkersWait wait{settings_, set->lock, &set->lock_held, print_, static_cast<int32_t>(interval),
                           GraphCentr_GroupProgress, &progress, 1};
    WorkersOutcome outcome{};
    code = Workers_Run(set->workers, threads_, &wait, &outcome);
    if (outcome.start_failed != 0) Settings_Report(settings_, kLevelError, kMessageWorkerFailed);
    if (code != kStatusOk) return code;
    // Job statuses are looked at before the interruption flag, so a problem found in a group
    // outranks an interruption of the same phase.
    code = collect_job_statuses();
    if (code != kStatusOk || state_->status != kStatusOk) return code;
    if (outcome.interrupted != 0) {
      state_->status = kStatusInterrupted;
      return kStatusOk;
    }
    // steps issues its own report at the end only when this figure is still 0.
    phase_memory_ = outcome.memory;
    phase_reached_ = true;
    const bool large_left = *dealt < group_count_;
    if (print_ >= 2 || (print_ == 1 && !large_left)) return report_phase(&worker_options_, large_left);
    return kStatusOk;
  }

  // The job statuses in thread order; a memory failure anywhere is the run's code.
  int32_t collect_job_statuses() {
    Worker* const* workers = state_->threads->workers;
    bool out_of_memory = false;
    for (int32_t t = 0; t < threads_; ++t) {
      const int32_t status = workers[t]->job.status;
      if (status == kStatusOk) continue;
      if (status == kStatusOutOfMemory) {
        out_of_memory = true;
        state_->status = kStatusRunError;
      } else if (status == kStatusNoConvergence) {
        Settings_Report(settings_, kLevelError, kMessageNoConvergence);
        state_->status = kStatusNoConvergence;
      } else if (status == kStatusNotUnique) {
        Settings_Report(settings_, kLevelError, kMessageNotUnique);
        state_->status = kStatusNotUnique;
      } else {
        state_->status = kStatusRunError;
      }
    }
    if (!out_of_memory) return kStatusOk;
    Settings_Report(settings_, kLevelError, HostCode{kStatusOutOfMemory});
    return kStatusOutOfMemory;
  }

  // The phase's memory and time lines (and the interrupt poll); then its separators.
  int32_t report_phase(const GraphCentrOptions* with, bool large_left) {
    const int32_t code = GraphCentr_ReportMeasure(settings_, with, state_, Stopwatch_CpuSeconds(stopwatch_),
                                                  Stopwatch_RealSeconds(stopwatch_), nullptr, &phase_memory_, 1);
    if (code != kStatusOk || state_->status == kStatusInterrupted) return code;
    Settings_ReportSeparator(settings_);
    if (print_ >= 2 && !large_left) Settings_ReportSeparator(settings_);
    return kStatusOk;
  }

  // The groups above option 110 nodes, one after another on this thread,
  // each with the run's threads for its betweenness.
  int32_t run_large_groups(int32_t first) {
    if (print_ >= 2) {
      Settings_Report(settings_, kLevelNote, kMessageLargeGroups);
      Settings_ReportSeparator(settings_);
    }
    // A copy, so the caller's options stay unchanged. The print level drops by one for the nested
    // runs: at level 2 each group gets its line but no separator, at level 1 neither.
    GraphCentrOptions large = *options_;
    large.print_level = print_ - 1;
    large.quiet = 1;
    int32_t largest = 0;
    for (int32_t i = first; i < group_count_; ++i) largest = std::max(largest, groups_[i].second);
    int32_t code = kStatusOk;
    // One state serves all the large groups in turn, so it is sized by the largest of them and by
    // the link count of the whole table.
    group_state_ = GraphCentr_CreateStateByCounts(largest, table_->link_count, 1, &large, &code);
    if (group_state_ == nullptr || code != kStatusOk) return code != kStatusOk ? code : kStatusOutOfMemory;
    const int32_t n = table_->node_count;
    // Scratch space with one entry per table node, lent to every subgraph build and freed only in
    // the destructor.
    new_index_ = static_cast<int32_t*>(
        host_pool_alloc(pool_, sizeof(int32_t) * static_cast<size_t>(std::max(n, 1)), false));
    if (new_index_ == nullptr) return kStatusOutOfMemory;
    for (int32_t i = first; i < group_count_; ++i) {
      if (GraphExtSettings_Interrupted(settings_)) {
        state_->status = kStatusInterrupted;
        // Passes the group state's mark on, since a non-zero mark keeps finish from giving the
        // interruption warning.
        if (group_state_->interrupted != 0) state_->interrupted = 1;
        return kStatusOk;
      }
      const int32_t group = groups_[i].first;
      if (large.print_level > 0) {
        // Positions count from one over all groups, the dealt ones included: with three of five
        // dealt, the first large group is shown as 4 of 5.
        Settings_Report(settings_, kLevelNote, kMessageLargeGroup, static_cast<int64_t>(i) + 1,
                        static_cast<int64_t>(group_count_), static_cast<int64_t>(groups_[i].second));
        if (large.print_level >= 2) Settings_ReportSeparator(settings_);
      }
      Graph* subgraph = GraphGroups_Subgraph(settings_, table_, labels_.labels, group, new_index_,
                                             partition_->node_lists[group], partition_->link_lists[group], build_,
                                             &code);
      if (subgraph == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
      code = GraphCentr_CalcCentrality(subgraph, const_cast<GraphBuildOptions*>(build_), 0, nullptr, &large,
                                       group_state_);
      // A group that failed, found no unique answer or was stopped makes the run's outcome.
      if (code == kStatusOk && group_state_->status != kStatusOk) {
        state_->status = group_state_->status;
        state_->interrupted = group_state_->interrupted;
      }
      // Merges only a group that ended well, and does so before the subgraph is destroyed, because
      // the merge reads from it which table node each result belongs to.
      if (code == kStatusOk && state_->status == kStatusOk)
        code = GraphCentr_MergeResults(subgraph, state_, n, group_state_);
      // Destroyed before the outcome is tested, so the early return below does not leak it.
      Graph_Destroy(subgraph);
      if (code != kStatusOk || state_->status != kStatusOk) return code;
    }
    return kStatusOk;
  }

  // Destroys the workers before freeing the job data they point to. The count is capped by the
  // thread set's own size because the destructor also runs after a state was refused for having
  // too few threads: with 8 wanted and 4 slots, only 4 are visited.
  void release_workers() {
    ThreadSet* set = state_->threads;
    if (set != nullptr && set->workers != nullptr) Workers_DestroyAll(set->workers, std::min(threads_, set->count));
    if (works_ != nullptr) {
      for (int32_t t = 0; t < threads_; ++t)
        if (works_[t] != nullptr) host_pool_free(pool_, works_[t]);
      host_pool_free(pool_, works_);
      works_ = nullptr;
    }
    WorkList_Free(settings_, lists_);
    lists_ = nullptr;
  }

  // Settles the state whatever the steps returned. The order matters: the report may still find an
  // interruption, the warning depends on that, a failure code then replaces the status, and the
  // grid hears the final value last.
  void finish(int32_t* code) {
    if (stopwatch_ != nullptr) {
      state_->cpu_seconds = Stopwatch_CpuSeconds(stopwatch_);
      state_->elapsed_seconds = Stopwatch_RealSeconds(stopwatch_);
    }
    // A run that ended before its phase report still closes with one; an
    // interruption it finds is told below like any other, but a refusal or
    // failure keeps its own status.
    if (!phase_reached_ && print_ > 0 && state_->status != kStatusInterrupted) {
      // Remembered because the report can overwrite the status: a refusal of -4 followed by an
      // interruption during the report stays -4.
      const int32_t before = state_->status;
      const int32_t reported = report_phase(options_, false);
      if (*code == kStatusOk) *code = reported;
      if (before != kStatusOk) state_->status = before;
    } else if (!phase_reached_) {
      Settings_ReportSeparator(settings_);
      if (print_ >= 2) Settings_ReportSeparator(settings_);
    }
    if (state_->status == kStatusInterrupted && state_->interrupted == 0)
      Settings_Report(settings_, kLevelWarning, kMessageInterrupted);
    if (*code != kStatusOk) state_->status = kStatusRunError;
    grid_.send_end(state_->status, group_count_);
  }

  const GraphLinkTable* table_;
  const GraphBuildOptions* build_;
  const int32_t* host_labels_;
  GraphCentrOptions* options_;
  GraphCentrState* state_;
  // Must stay declared before pool_ and grid_, whose initializers read it; members are initialized
  // in declaration order.
  GraphExtSettings* settings_;
  HostPool* pool_;
  int32_t print_;
  int32_t threads_;
  CentrGroupGrid grid_;
  Stopwatch* stopwatch_ = nullptr;
  CentrGroupLabels labels_{nullptr, nullptr, -1};
  GroupPartition* partition_ = nullptr;
  IntPair* groups_ = nullptr;  // the groups that run, ascending size
  int32_t group_count_ = 0;
  WorkList* lists_ = nullptr;
  GraphCentrOptions worker_options_{};
  GraphCentrGroupWork** works_ = nullptr;
  GraphCentrState* group_state_ = nullptr;
  int32_t* new_index_ = nullptr;
  int64_t phase_memory_ = 0;
  bool phase_reached_ = false;  // the worker phase ended: the finish owes no closing report
};

}  // namespace

int32_t GraphCentr_CalcCentralityByGroup(const GraphLinkTable* linkTable, const GraphBuildOptions* buildOptions,
                                         const int32_t* labels, int32_t selectionCount, const int32_t* selection,
                                         GraphCentrOptions* options, GraphCentrState* state) {
  // Only what the constructor and finish cannot do without is refused here, before anything is
  // written to the state.
  if (state == nullptr || options == nullptr || options->settings == nullptr || buildOptions == nullptr)
    return kStatusBadArgument;
  // A local object, so its destructor releases everything on return, after finish has settled the
  // state.
  ByGroupRun run(linkTable, buildOptions, labels, options, state);
  return run.run(selectionCount, selection);
}
