/*
 * Splits a link table's nodes by label, summarises each group as a graph of its own and gathers
 * the figures in one results record. After the checks the groups are taken in order of size: a
 * first stretch is dealt to worker threads, the rest run one by one on the calling thread. ByGroup
 * carries the state these steps share, and its destructor cleans up on each return. A returned
 * code means that a step could not be carried out, while the results' status tells how the
 * analysis ended, so the steps test both. The workers must be released before the options copy
 * they point to is changed.
 */
#include "brontelk/src/summary/summary_by_group.h"

#include <algorithm>
#include <limits>

#include "brontelk/src/summary/summary_block_end.h"
#include "brontelk/src/summary/summary_core.h"
#include "brontelk/src/summary/summary_group_work.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary/summary_report.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/group_labels.h"
#include "core/link_table/group_partition.h"
#include "core/link_table/group_subgraph.h"
#include "host/host_sync.h"
#include "core/link_table/link_table.h"
#include "core/link_table/link_table_weight_check.h"
#include "core/settings/print_level.h"
#include "core/settings/separator_report.h"
#include "core/threads/stopwatch.h"
#include "core/threads/thread_set.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_progress.h"
#include "core/threads/worker_run.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr HostCode kMessageByGroupHeader{0x82fff2aau};      // [2]
constexpr HostCode kMessageGroupsTitle{0x82fff0f0u};        // [2]
constexpr HostCode kMessageGroupsIntro{0x82fff0f2u};        // [2]
constexpr HostCode kMessageNoWorkerThreads{0x82fff2b0u};    // [2]
constexpr HostCode kMessageWorkerThreads{0x82fff2b1u};      // [2] threads
constexpr HostCode kMessageProgressHeader1{0x82fff0e7u};    // [100]
constexpr HostCode kMessageProgressHeader2{0x82fff0e8u};    // [100]
constexpr HostCode kMessageLargeGroups{0x82fff2b2u};        // [2]
constexpr HostCode kMessageLargeGroup{0x82fff2b3u};         // [2] position, view count, size
constexpr HostCode kMessageWeightTooLarge{0x82fff0fau};
constexpr HostCode kMessageWeightMissing{0x82fff102u};
constexpr HostCode kMessageNegativeWeight{0x82fff0f8u};
constexpr double kWeightLimit = 1.3407807929943e154;
constexpr int32_t kStatusRunError = -2;
constexpr int32_t kMillisecondsPerSecond = 1000;

// Selectors 1 and 3 include the weighted measure; for other values the link weights are not
// checked.
bool asks_weighted(int32_t selector) { return selector == 1 || selector == 3; }

// Link ends must index the table's nodes.
bool links_sound(const GraphLinkTable* table) {
  const int32_t n = table->node_count;
  // Null link arrays pass only when there are no links, since the loop below then reads nothing.
  if (n < 0 || table->link_count < 0 || (table->link_count > 0 && (table->from == nullptr || table->to == nullptr)))
    return false;
  // With 5 nodes the ends 0 to 4 pass and 5 is refused; with 0 nodes a single link is enough to
  // fail.
  for (int64_t k = 0; k < table->link_count; ++k)
    if (table->from[k] < 0 || table->from[k] >= n || table->to[k] < 0 || table->to[k] >= n) return false;
  return true;
}

// Everything one call holds; released whatever the path out.
struct ByGroup {
  const GraphLinkTable* table;
  const GraphBuildOptions* build_options;
  const int32_t* labels;
  const GraphSummaryOptions* options;
  GraphExtSettings* settings;
  GraphSummaryResults* results = nullptr;
  int32_t print_level = 0;
  int32_t threads = 1;
  int32_t graph_type = 0;
  bool skip_poll = false;
  // Options for the runs on single groups. The workers hold its address, so it may change only
  // before they start or after they are released.
  GraphSummaryOptions copy{};
  GroupPartition* partition = nullptr;
  IntPair* groups = nullptr;  // the view without empty label values
  int32_t group_total = 0;
  // The view's empty label values, all ahead of its groups (the view is sorted
  // by size): positions and totals reported to the host are the view's.
  int32_t empty_groups = 0;
  WorkList* lists = nullptr;
  GraphSummaryGroupWork** works = nullptr;
  // Scratch with one entry per table node, lent to each large group's subgraph build in turn.
  int32_t* new_index = nullptr;
  // One record serves the large groups in turn; a group's figures are copied out before the next
  // group runs.
  GraphSummaryResults* group_results = nullptr;

  // The workers go first: their threads have ended, but their job data must outlive them.
  void release_workers() {
    // The results are null when their creation failed, and the destructor still comes through
    // here.
    ThreadSet* set = results != nullptr ? results->threads : nullptr;
    if (set != nullptr && set->workers != nullptr) Workers_DestroyAll(set->workers, threads);
    if (works != nullptr) {
      for (int32_t k = 0; k < threads; ++k) {
        // Job data is freed only once its worker's slot is empty. A worker still in its slot keeps
        // its data, as freeing it would leave that worker with a dangling pointer.
        const bool worker_gone = set == nullptr || set->workers == nullptr || set->workers[k] == nullptr;
        if (works[k] != nullptr && worker_gone) host_pool_free(settings->pool, works[k]);
      }
      host_pool_free(settings->pool, works);
      works = nullptr;
    }
    WorkList_Free(settings, lists);
    lists = nullptr;
  }

  // The job data point into the lists and the partition, so the workers are released ahead of
  // both. The results are not freed here: they belong to the caller from the moment they are
  // created.
  ~ByGroup() {
    release_workers();
    if (new_index != nullptr) host_pool_free(settings->pool, new_index);
    if (group_results != nullptr) GraphSummary_FreeResults(group_results);
    if (groups != nullptr) host_pool_free(settings->pool, groups);
    GraphGroups_Free(partition);
  }

  // Adds the stopwatch's open segment to the saved totals, so 2.0 s saved and 0.5 s running give
  // 2.5 s. The results stay unchanged, which lets several block ends ask for the time;
  // GraphSummary_CompByGroup adds the segment to them once, at its end.
  void times(double* cpu, double* real) const {
    *cpu = results->cpu_seconds + Stopwatch_CpuSeconds(results->stopwatch);
    *real = results->elapsed_seconds + (results->stopwatch != nullptr ? results->stopwatch->real_elapsed : 0.0);
  }

  // The closing block end of the run, with the given options (the copy sends nothing).
  int32_t close_block(const GraphSummaryOptions* with, uint64_t* memory) const {
    double cpu = 0.0, real = 0.0;
    times(&cpu, &real);
    // The null stands where the core passes a block's name: this end closes a phase or the whole
    // run.
    return GraphSummary_EndBlock(settings, with, results, cpu, real, nullptr, memory, skip_poll ? 1 : 0, 1);
  }
};

// The checks on the table; a failure sets the status, sends its message and closes the run.
bool check(ByGroup& run) {
  const GraphSummaryOptions* o = run.options;
  GraphSummaryResults* results = run.results;
  const bool directed = run.graph_type != 0;
  // The tests form one chain, so only the first failure is reported: a directed table asking for
  // both biconnected components and the diameter gets the message for the components alone.
  if (directed && (o->components == 2 || o->components == 3)) {
    SummaryReport_SendText(run.settings, kLevelError, kMessageSummaryNotDirected, u"biconnected components");
    results->status = -3;
  } else if (directed && o->approx_diameter != 0) {
    SummaryReport_SendText(run.settings, kLevelError, kMessageSummaryNotDirected, u"approximate diameter");
    results->status = -3;
  } else if (asks_weighted(o->path_statistics) || asks_weighted(o->approx_diameter)) {
    // The whole table is checked before it is split, so one bad weight ends the run whichever
    // group its link belongs to.
    const int32_t weights = GraphLinkTable_CheckWeights(run.table, kWeightLimit);
    if (weights == -3) {
      SummaryReport_Send(run.settings, kLevelError, kMessageWeightTooLarge, kWeightLimit);
      results->status = -8;
    } else if (weights == -4) {
      SummaryReport_Send(run.settings, kLevelError, kMessageWeightMissing);
      results->status = -9;
    } else if (GraphLinkTable_HasNegativeWeight(run.table) != 0) {
      SummaryReport_Send(run.settings, kLevelError, kMessageNegativeWeight);
      results->status = kStatusRunError;
    }
  }
  // The status doubles as the verdict, which relies on the new results starting with status 0.
  return results->status == 0;
}

void close_failed_check(ByGroup& run) {
  if (run.print_level <= 0) return;
  uint64_t memory = 0;
  // The caller's options are passed because the copy is not filled until run_groups.
  if (run.close_block(run.options, &memory) != kStatusOk || run.results->status == kStatusInterrupted) return;
  Settings_ReportSeparator(run.settings);
  if (run.print_level > 1) Settings_ReportSeparator(run.settings);
}

// The partition's view without the empty label values a gap in the numbering leaves.
int32_t take_groups(ByGroup& run) {
  int32_t status = kStatusOk;
  run.partition = GraphGroups_Partition(run.settings, run.print_level, run.table, run.labels,
                                        run.options->min_group_size, 0, nullptr, &status);
  // A null partition must never read as success, so one without an error code counts as out of
  // memory.
  if (run.partition == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  const int32_t view_count = run.partition->view_count;
  // At least one entry is requested, so that a null pointer means a failed allocation even when
  // the view is empty.
  run.groups = static_cast<IntPair*>(
      host_pool_alloc(run.settings->pool, sizeof(IntPair) * static_cast<size_t>(std::max(view_count, 1)), false));
  if (run.groups == nullptr) return kStatusOutOfMemory;
  // Keeps the view's order by size, which the dealing relies on. View sizes 0, 0, 3, 7 leave the
  // groups of 3 and 7 with group_total 2 and empty_groups 2.
  for (int32_t i = 0; i < view_count; ++i)
    if (run.partition->view[i].second > 0) run.groups[run.group_total++] = run.partition->view[i];
  run.empty_groups = view_count - run.group_total;
  return kStatusOk;
}

// The worker phase: groups up to option 110 nodes, dealt by size. Gives the
// code that ends the run; *dealt tells how many groups it took.
int32_t run_workers(ByGroup& run, int32_t* dealt) {
  const int32_t threads = run.threads;
  ThreadSet* set = run.results->threads;
  int32_t status = kStatusOk;
  // The dealt groups are the first ones in size order, so their count is also the index at which
  // the large ones start. With sizes 3, 7 and 5000 and a threshold of 100, two are dealt and
  // run_large_groups begins at index 2.
  run.lists = WorkList_Create(run.settings, threads, run.group_total, &status);
  if (run.lists == nullptr) return status;
  *dealt = WorkList_DealBySize(run.lists, run.groups, run.group_total, run.options->thread_threshold, threads);
  // The slots must start as null: if a later step fails, release_workers walks all of them and
  // tells the filled ones by that.
  run.works = static_cast<GraphSummaryGroupWork**>(
      host_pool_alloc(run.settings->pool, sizeof(GraphSummaryGroupWork*) * static_cast<size_t>(threads), true));
  if (run.works == nullptr) return kStatusOutOfMemory;
  for (int32_t k = 0; k < threads; ++k) {
    auto* work = static_cast<GraphSummaryGroupWork*>(host_pool_alloc(run.settings->pool, sizeof(GraphSummaryGroupWork), true));
    if (work == nullptr) return kStatusOutOfMemory;
    // Stored before the worker is created, so that the job data is found and freed if the creation
    // fails. Each worker gets the list entry of its own index; the table, labels, partition,
    // results and options copy are shared by all of them.
    run.works[k] = work;
    *work = GraphSummaryGroupWork{{run.table, run.build_options, run.labels, &run.lists->entries[k],
                                   run.partition->node_lists, run.partition->link_lists},
                                  run.results, &run.copy, run.graph_type, 0};
    set->workers[k] = Worker_Create(run.settings, k, GraphSummary_Worker, work, set->lock, &status);
    if (set->workers[k] == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  }
  // The column headings have to go out before the workers start, as progress rows can follow from
  // then on.
  if (run.print_level >= 2) {
    SummaryReport_Send(run.settings, kLevelTableHeader, kMessageProgressHeader1);
    SummaryReport_Send(run.settings, kLevelTableHeader, kMessageProgressHeader2);
  }
  WorkerProgress progress{};
  progress.workers = set->workers;
  progress.count = threads;
  progress.settings = run.settings;
  progress.stopwatch = run.results->stopwatch;
  progress.run_lock = set->lock;
  progress.lock_held = &set->lock_held;
  progress.print_level = run.print_level;
  progress.row_code = kMessageGroupProgressRow;
  // Empty values dealt with the small groups count as done from the start.
  progress.total = run.partition->view_count;
  // An empty group has size 0, which lies within a threshold of 0 or more but above a negative
  // one. With 2 empty values in a view of 6, the progress starts at 2 of 6.
  progress.done_before = run.options->thread_threshold >= 0 ? run.empty_groups : 0;
  ProgressName_Fill(progress.name, u"summary");
  // Computed in 64 bits and then capped: 0 is raised to 1 s and gives 1000 ms, while 3000000 s
  // would be 3000000000 ms, more than an int32_t holds, and is cut to 2147483647.
  const int64_t interval = static_cast<int64_t>(std::max(run.options->progress_interval, 1)) * kMillisecondsPerSecond;
  const WorkersWait wait{run.settings, set->lock, &set->lock_held, run.print_level,
                         static_cast<int32_t>(std::min<int64_t>(interval, std::numeric_limits<int32_t>::max())),
                         GraphSummary_Progress, &progress, 0};
  WorkersOutcome outcome{};
  status = Workers_Run(set->workers, threads, &wait, &outcome);
  // The outcomes are tested from the most basic to the least: a failed wait, a failed job, a
  // group's own status, then an interruption.
  if (status != kStatusOk) return status;
  if (outcome.job_status != kStatusOk) return outcome.job_status;
  // The lowest worker index decides when several groups ended badly, not the earliest in time.
  // This comes before the count of done groups, because a worker that stopped on such a status may
  // have left groups undone, which would then pass for an interruption.
  for (int32_t k = 0; k < threads; ++k) {
    if (run.works[k]->group_status != 0) {
      run.results->status = run.works[k]->group_status;
      return kStatusOk;
    }
  }
  // Workers that were stopped, or fewer groups done than dealt, mean the run was interrupted.
  if (outcome.interrupted != 0 || Workers_DoneSum(set->workers, threads) < *dealt)
    run.results->status = kStatusInterrupted;
  if (run.results->status == kStatusInterrupted) return kStatusOk;

  uint64_t memory = static_cast<uint64_t>(outcome.memory);
  // Further groups remain for the calling thread, so the output is not finished yet. At level 1
  // the phase then gets no block end here, and at level 2 and above only one separator instead of
  // two.
  const bool large_left = *dealt < run.group_total;
  if (run.print_level >= 2 || (run.print_level == 1 && !large_left)) {
    status = run.close_block(&run.copy, &memory);
    if (status != kStatusOk || run.results->status == kStatusInterrupted) return status;
  }
  if (run.print_level >= 2) {
    Settings_ReportSeparator(run.settings);
    if (!large_left) Settings_ReportSeparator(run.settings);
  }
  return kStatusOk;
}

// The groups above option 110 nodes, one after another with the whole core.
int32_t run_large_groups(ByGroup& run, int32_t first) {
  const int32_t n = run.table->node_count;
  if (run.print_level >= 2) {
    SummaryReport_Send(run.settings, kLevelNote, kMessageLargeGroups);
    Settings_ReportSeparator(run.settings);
  }
  run.copy.print_level = PrintLevel_Nested(run.print_level);
  // Marks the core's runs as nested, which drops its opening header and the second closing
  // separator.
  run.copy.nested_run = 1;
  // Sized by the table's nodes, not the group's, since the subgraph build works from table node
  // numbers.
  run.new_index = static_cast<int32_t*>(
      host_pool_alloc(run.settings->pool, sizeof(int32_t) * static_cast<size_t>(std::max(n, 1)), true));
  if (run.new_index == nullptr) return kStatusOutOfMemory;
  int32_t status = kStatusOk;
  // Room for all the table's nodes lets the one record take a group of any size; it needs no group
  // entries. It is stored before the status is tested, so that the destructor also frees a partly
  // built one.
  run.group_results = GraphSummary_CreateResults(run.settings, run.graph_type, n, 0, &run.copy, &status);
  if (status != kStatusOk) return status;
  for (int32_t i = first; i < run.group_total; ++i) {
    // Polled before each subgraph is built; the entries of groups already finished stay filled.
    if (GraphExtSettings_Interrupted(run.options->settings)) {
      run.results->status = kStatusInterrupted;
      return kStatusOk;
    }
    const int32_t group = run.groups[i].first;
    if (run.copy.print_level > 0) {
      // Positions are counted in the view, from 1. With 2 empty values and 3 groups dealt, the
      // first large group has i = 3 and is reported as number 6.
      SummaryReport_Send(run.settings, kLevelNote, kMessageLargeGroup, static_cast<int64_t>(run.empty_groups) + i + 1,
                         static_cast<int64_t>(run.partition->view_count), static_cast<int64_t>(run.groups[i].second));
      if (run.copy.print_level > 1) Settings_ReportSeparator(run.settings);
    }
    Graph* subgraph = GraphGroups_Subgraph(run.settings, run.table, run.labels, group, run.new_index,
                                           run.partition->node_lists[group], run.partition->link_lists[group],
                                           run.build_options, &status);
    if (subgraph == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
    status = GraphSummary_CompGraph(subgraph, run.group_results, &run.copy);
    // A group that ended with a status of its own is not written back; the status becomes the
    // run's and ends it.
    if (status == kStatusOk && run.group_results->status != 0) {
      run.results->status = run.group_results->status;
    } else if (status == kStatusOk) {
      status = SummaryGroup_WriteBack(run.results, run.group_results, subgraph, group, n,
                                      run.options->per_node_results != 0);
    }
    // Only now, because the write-back reads the table indexes from the subgraph's nodes; and
    // before the return below, so that a failure does not leak it.
    Graph_Destroy(subgraph);
    if (status != kStatusOk || run.results->status != 0) return status;
  }
  return kStatusOk;
}

int32_t run_groups(ByGroup& run) {
  const int32_t P = run.print_level;
  if (P >= 2) {
    SummaryReport_Send(run.settings, kLevelNote, kMessageGroupsTitle);
    SummaryReport_Send(run.settings, kLevelNote, kMessageGroupsIntro);
    Settings_ReportSeparator(run.settings);
  }
  int32_t status = take_groups(run);
  // Without groups there is nothing to deal or close; the run ends with status 0. This happens
  // when the view is empty or holds only empty values.
  if (status != kStatusOk || run.group_total == 0) return status;
  if (P >= 2) {
    if (run.threads > 1)
      SummaryReport_Send(run.settings, kLevelNote, kMessageWorkerThreads, static_cast<int64_t>(run.threads));
    else
      SummaryReport_Send(run.settings, kLevelNote, kMessageNoWorkerThreads);
  }
  // Each worker summarises a group silently on its own thread; more threads per group would
  // multiply with the workers.
  run.copy = *run.options;
  run.copy.threads = 1;
  run.copy.print_level = 0;
  int32_t dealt = 0;
  status = run_workers(run, &dealt);
  if (status != kStatusOk || run.results->status != 0) return status;
  // The workers point to the copy that the next lines change, and their threads should be gone
  // before the core starts any for a large group.
  run.release_workers();
  // The large groups get the caller's own thread count back, not the one raised to at least 1.
  run.copy.threads = run.options->threads;
  run.copy.print_level = P;
  if (dealt < run.group_total) {
    status = run_large_groups(run, dealt);
    if (status != kStatusOk || run.results->status != 0) return status;
  }
  if (P > 0) {
    uint64_t memory = 0;
    // This end goes out with the caller's options and so at the caller's print level, unlike the
    // silent one after the worker phase.
    status = run.close_block(run.options, &memory);
    if (status != kStatusOk || run.results->status == kStatusInterrupted) return status;
    Settings_ReportSeparator(run.settings);
    if (P >= 2) Settings_ReportSeparator(run.settings);
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphSummary_CompByGroup(const GraphLinkTable* table, const GraphBuildOptions* build_options,
                                 const int32_t* labels, const GraphSummaryOptions* options,
                                 GraphSummaryResults** results) {
  if (table == nullptr || build_options == nullptr || labels == nullptr || options == nullptr ||
      options->settings == nullptr || results == nullptr)
    return kStatusBadArgument;
  ByGroup run{table, build_options, labels, options, options->settings};
  run.print_level = options->print_level;
  // A run by group needs a thread set: fewer than one thread counts as one.
  run.threads = std::max(options->threads, 1);
  run.graph_type = build_options->graph_type;
  if (run.print_level > 0) {
    SummaryReport_Send(run.settings, kLevelNote, kMessageByGroupHeader);
    if (run.print_level > 1) Settings_ReportSeparator(run.settings);
  }
  // Labels index the group entries: the group count is the largest + 1, within its bound.
  const GroupLabelScan scan = GroupLabels_Scan(labels, table->node_count, false);
  if (!scan.accepted) GroupLabels_ReportRefused(run.settings);
  // Unsound input does not return at once: the results are still created, with 0 group entries, so
  // that there is a record to hold the status.
  const bool sound = links_sound(table) && scan.accepted;
  // A changed copy keeps the caller's options untouched while the thread count is raised for the
  // creation.
  GraphSummaryOptions creation = *options;
  creation.threads = run.threads;
  int32_t status = kStatusOk;
  *results = GraphSummary_CreateResults(run.settings, run.graph_type, std::max(table->node_count, 0),
                                        sound ? scan.group_count : 0, &creation, &status);
  run.results = *results;
  if (run.results == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  // The caller gets both signs of a refused table: the argument code as return value and -2 in the
  // results.
  if (status == kStatusOk && !sound) {
    run.results->status = kStatusRunError;
    status = kStatusBadArgument;
  }
  // Each step runs only while the code is still 0, and all paths meet below, where the
  // interruption is announced and the time is saved.
  if (status == kStatusOk && run.results->stopwatch != nullptr) status = Stopwatch_Start(run.results->stopwatch);
  if (status == kStatusOk && run.results->threads == nullptr) status = kStatusOutOfMemory;
  if (status == kStatusOk) {
    if (!check(run)) {
      close_failed_check(run);
    } else {
      run.skip_poll = host_on_flagged_calling_thread();
      status = run_groups(run);
    }
  }
  if (run.results->status == kStatusInterrupted)
    SummaryReport_Send(run.settings, kLevelWarning, kMessageSummaryInterrupted);
  if (run.results->stopwatch != nullptr) {
    // The one place where the segment enters the totals; the block ends before it only read it.
    run.results->cpu_seconds += Stopwatch_CpuSeconds(run.results->stopwatch);
    run.results->elapsed_seconds += run.results->stopwatch->real_elapsed;
  }
  return status;
}
