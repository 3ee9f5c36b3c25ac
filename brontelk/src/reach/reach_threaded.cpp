/*
 * Computes the reach of many tagged source lists within each node group, spread over several
 * threads. The entry point starts the stopwatch, checks the inputs and hands over to a ThreadedRun
 * on its stack, which partitions the labels, sorts the pairs by group and tag, deals out the group
 * numbers and creates one worker per thread. Every worker gets output records of its own, while
 * the partition, labels and sorted pairs are shared by pointer and must outlive the workers. The
 * private entries are appended to the caller's records only after the wait has returned without an
 * error, so the merge takes no lock.
 */
#include "brontelk/src/reach/reach_threaded.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "brontelk/src/reach/reach_group_checks.h"
#include "brontelk/src/reach/reach_messages.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_work.h"
#include "brontelk/src/reach/reach_worker.h"
#include "core/link_table/group_partition.h"
#include "host/host_sync.h"
#include "core/link_table/link_table.h"
#include "core/settings/separator_report.h"
#include "core/threads/stopwatch.h"
#include "core/threads/thread_set.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/message_handler.h"
#include "host/thread.h"

namespace {

// Goes to the record's status for every failure but out of memory; the return value keeps the
// exact code.
constexpr int32_t kInvalidRun = -2;
constexpr int32_t kReportLevel = 2;
constexpr int64_t kMillisecondsPerSecond = 1000;

// A count of 0 still asks for one element, so a null result means out of memory and not an empty
// array.
template <typename T>
T* take(HostPool* pool, int64_t count, bool zero) {
  return static_cast<T*>(host_pool_alloc(pool, sizeof(T) * static_cast<size_t>(std::max<int64_t>(count, 1)), zero));
}

void free_block(HostPool* pool, void* block) {
  if (block != nullptr) host_pool_free(pool, block);
}

// One run of the driver: what it takes lives here and goes in the destructor,
// in the reverse of the order it was made, after every worker has ended.
class ThreadedRun {
 public:
  // Takes nothing itself, so failures can only come from run(). It reads the pool and the thread
  // count through its arguments, which is why settings and options must be checked before.
  ThreadedRun(GraphExtSettings* settings, const GraphLinkTable* table, const GraphBuildOptions* build,
              const GraphReachOptions* options, const int32_t* labels, int32_t pair_count, const int32_t* nodes,
              const int32_t* tags, GraphReachWork* work, GraphReachWork* work2)
      : settings_(settings),
        pool_(settings->pool),
        table_(table),
        build_(build),
        options_(options),
        labels_(labels),
        pair_count_(pair_count),
        nodes_(nodes),
        tags_(tags),
        work_(work),
        work2_(work2),
        threads_(options->threads) {}

  // Every owned member starts null, so this also cleans up after a run that stopped halfway.
  ~ThreadedRun() {
    // Workers first: no thread may still read what follows.
    if (set_ != nullptr) ThreadSet_Destroy(set_);
    // The array was taken zeroed, so slots behind a failed allocation are null and skipped.
    if (jobs_ != nullptr)
      for (int32_t t = 0; t < threads_; ++t) free_block(pool_, jobs_[t]);
    free_block(pool_, jobs_);
    if (lists_ != nullptr) WorkList_Free(settings_, lists_);
    // The second array is null without a second work record. Slots that were never filled are
    // null, which GraphReach_FreeWork accepts.
    for (GraphReachWork** outputs : {outputs_, outputs2_}) {
      if (outputs == nullptr) continue;
      for (int32_t t = 0; t < threads_; ++t) GraphReach_FreeWork(outputs[t]);
      free_block(pool_, outputs);
    }
    free_block(pool_, pairs_);
    free_block(pool_, pair_start_);
    free_block(pool_, group_labels_);
    GraphGroups_Free(partition_);
  }
  // A copy would free the same blocks a second time.
  ThreadedRun(const ThreadedRun&) = delete;
  ThreadedRun& operator=(const ThreadedRun&) = delete;

  // Steps after the checks; 0 with nothing to do is a finished run.
  int32_t run(bool calling_thread) {
    const int32_t n = table_->node_count;
    const bool every_node = options_->every_node_a_source != 0;
    if (every_node) {
      tag_count_ = n;
    } else {
      if (pair_count_ < 1) return kStatusOk;
      // The highest tag counts, not the number of distinct tags: tags 2, 5, 5 give 5. Starting
      // from 0, tags that are all below 1 leave it at 0, and the run ends with nothing to do.
      for (int32_t i = 0; i < pair_count_; ++i) tag_count_ = std::max(tag_count_, tags_[i]);
    }
    if (tag_count_ == 0) return kStatusOk;
    int32_t status = make_outputs();
    if (status != kStatusOk) return status;
    report_opening();
    partition_ = GraphGroups_Partition(settings_, options_->print_level, table_, labels_, options_->min_group_size, 0,
                                       nullptr, &status);
    if (partition_ == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
    // No kept group is a finished run: the status is 0 here and no worker is made.
    if ((status = number_groups()) != kStatusOk || group_count_ == 0) return status;
    report_counts();
    // With every node a source there are no pairs to sort, and the jobs get null for both pair
    // arrays.
    if (!every_node && (status = bucket_pairs()) != kStatusOk) return status;
    if ((status = deal()) != kStatusOk) return status;
    if ((status = make_workers()) != kStatusOk) return status;
    return run_workers(calling_thread);
  }

 private:
  // Each record is sized for all n nodes, so memory grows with threads times nodes, and twice that
  // with a second work record.
  int32_t make_outputs() {
    const int32_t n = table_->node_count;
    for (auto [outputs, wanted] :
         {std::tuple<GraphReachWork***, bool>{&outputs_, true}, {&outputs2_, work2_ != nullptr}}) {
      if (!wanted) continue;
      *outputs = take<GraphReachWork*>(pool_, threads_, true);
      if (*outputs == nullptr) return kStatusOutOfMemory;
      for (int32_t t = 0; t < threads_; ++t) {
        int32_t status = kStatusOk;
        (*outputs)[t] = GraphReach_CreateWork(n, options_, &status);
        // The record is already stored in its slot, so the destructor frees it even when its
        // creation failed partway.
        if (status != kStatusOk) return status;
      }
    }
    return kStatusOk;
  }

  void report_opening() const {
    if (options_->print_level < kReportLevel || settings_->message_handler == nullptr) return;
    Reach_Send(settings_, kLevelNote, kMessageReachThreadedTitle);
    Reach_Send(settings_, kLevelNote, kMessageReachThreadedIntro);
    Settings_ReportSeparator(settings_);
  }

  void report_counts() const {
    if (options_->print_level < kReportLevel) return;
    Reach_SendInt(settings_, kLevelNote, tag_count_ > 1 ? kMessageReachManyLists : kMessageReachOneList, tag_count_);
    if (threads_ > 1)
      Reach_SendInt(settings_, kLevelNote, kMessageReachManyThreads, threads_);
    else
      Reach_Send(settings_, kLevelNote, kMessageReachOneThread);
  }

  // Kept labels, numbered in ascending label order. A filter below 1 keeps
  // the empty pairs of a gap in the labels, which all name group 0: they are
  // passed over, or group 0 would be computed more than once.
  int32_t number_groups() {
    const int32_t all = partition_->group_count;
    const bool every_label = options_->min_group_size == 0;
    const int32_t candidates = every_label ? all : partition_->view_count;
    if (candidates == 0) return kStatusOk;
    group_labels_ = take<int32_t>(pool_, candidates, false);
    if (group_labels_ == nullptr) return kStatusOutOfMemory;
    for (int32_t g = 0; g < candidates; ++g) {
      if (every_label)
        group_labels_[group_count_++] = g;
      else if (partition_->view[g].second > 0)
        group_labels_[group_count_++] = partition_->view[g].first;
    }
    // Sorting makes the numbering independent of the view's order: view pairs (7, 3), (0, 0), (2,
    // 5) keep labels 7 and 2, and after the sort number 0 is label 2 and number 1 is label 7.
    std::sort(group_labels_, group_labels_ + group_count_);
    return kStatusOk;
  }

  // Pairs of kept groups with a tag above 0, sorted by group number, tag and
  // pair order, so that no worker walks tags it has no node for.
  int32_t bucket_pairs() {
    int32_t* number_of = take<int32_t>(pool_, partition_->group_count, false);
    if (number_of == nullptr) return kStatusOutOfMemory;
    // The inverse of group_labels_, from label to group number; -1 marks a label that was filtered
    // out.
    std::fill(number_of, number_of + partition_->group_count, -1);
    for (int32_t g = 0; g < group_count_; ++g) number_of[group_labels_[g]] = g;
    pairs_ = take<ReachPair>(pool_, pair_count_, false);
    pair_start_ = take<int32_t>(pool_, int64_t{group_count_} + 1, true);
    if (pairs_ == nullptr || pair_start_ == nullptr) {
      // The map is a local that the destructor does not know, so it must be freed on this path
      // too; the two members are left to the destructor.
      free_block(pool_, number_of);
      return kStatusOutOfMemory;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < pair_count_; ++i) {
      // Both lookups come before the tag is tested, so even a pair that is then dropped needs a
      // node and a label in range.
      const int32_t number = number_of[labels_[nodes_[i]]];
      if (tags_[i] < 1 || number < 0) continue;
      pairs_[kept++] = ReachPair{number, tags_[i], i};
      // Counted one slot late, so that the running sum below turns counts into starts.
      ++pair_start_[number + 1];
    }
    free_block(pool_, number_of);
    // The pair index breaks ties, which keeps pair order within a tag although std::sort is not
    // stable.
    std::sort(pairs_, pairs_ + kept, [](const ReachPair& a, const ReachPair& b) {
      return std::tie(a.group_number, a.tag, a.index) < std::tie(b.group_number, b.tag, b.index);
    });
    // Groups with 2, 0 and 3 pairs have counts 0, 2, 0, 3, which become 0, 2, 2, 5: group 1 gets
    // the empty range from 2 to 2, and the last slot holds the total.
    for (int32_t g = 0; g < group_count_; ++g) pair_start_[g + 1] += pair_start_[g];
    return kStatusOk;
  }

  int32_t deal() {
    int32_t status = kStatusOk;
    // Rounded up, so the fullest list fits: 10 groups on 4 threads give 13 / 4 = 3. The sum is
    // made in 64 bits because two large counts could overflow 32.
    const int32_t per_list = static_cast<int32_t>((int64_t{group_count_} + threads_ - 1) / threads_);
    lists_ = WorkList_Create(settings_, threads_, per_list, &status);
    if (lists_ == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
    return WorkList_DealRoundRobin(lists_, group_count_, threads_);
  }

  int32_t make_workers() {
    int32_t status = kStatusOk;
    set_ = ThreadSet_Create(settings_, threads_, &status);
    if (status != kStatusOk) return status;
    jobs_ = take<GraphReachGroupWork*>(pool_, threads_, true);
    if (jobs_ == nullptr) return kStatusOutOfMemory;
    for (int32_t t = 0; t < threads_; ++t) {
      // Each job has its own output records and its own list of group numbers; the other pointers
      // are the same for all threads.
      GraphReachGroupWork* job = jobs_[t] = take<GraphReachGroupWork>(pool_, 1, true);
      if (job == nullptr) return kStatusOutOfMemory;
      *job = GraphReachGroupWork{table_,
                                 build_,
                                 outputs_[t],
                                 outputs2_ != nullptr ? outputs2_[t] : nullptr,
                                 labels_,
                                 tags_,
                                 pair_count_,
                                 0,
                                 nodes_,
                                 tag_count_,
                                 0,
                                 options_,
                                 &lists_->entries[t],
                                 partition_,
                                 group_labels_,
                                 pairs_,
                                 pair_start_,
                                 0,
                                 0};
      set_->workers[t] = Worker_Create(settings_, t, GraphReach_Worker, job, set_->lock, &status);
      if (status != kStatusOk) return status;
    }
    return kStatusOk;
  }

  int32_t run_workers(bool calling_thread) {
    if (options_->print_level >= kReportLevel) {
      Reach_Send(settings_, kLevelTableHeader, kMessageReachTableHeader1);
      Reach_Send(settings_, kLevelTableHeader, kMessageReachTableHeader2);
    }
    WorkerProgress progress{};
    progress.workers = set_->workers;
    progress.count = threads_;
    progress.settings = settings_;
    // The caller's stopwatch, which the entry point started before the run; it may be null.
    progress.stopwatch = work_->stopwatch;
    progress.run_lock = set_->lock;
    progress.lock_held = &set_->lock_held;
    progress.print_level = options_->print_level;
    progress.row_code = kMessageReachProgressRow;
    progress.total = group_count_;
    ProgressName_Fill(progress.name, u"reach");
    // Seconds become milliseconds in 64 bits and are then clamped: 0 gives 1, and 3,000,000
    // seconds would be 3,000,000,000 and is cut to INT32_MAX.
    const int64_t interval =
        std::clamp<int64_t>(int64_t{options_->progress_interval} * kMillisecondsPerSecond, 1, INT32_MAX);
    // The host's calling thread answers the interrupt check itself; the cancel flags still tell a stop.
    const WorkersWait wait{
        settings_,           set_->lock, &set_->lock_held,      options_->print_level, static_cast<int32_t>(interval),
        GraphReach_Progress, &progress,  calling_thread ? 0 : 1};
    WorkersOutcome outcome{};
    const int32_t rc = Workers_Run(set_->workers, threads_, &wait, &outcome);
    // Set before the error return below, so the entry point can still report the interrupt when
    // the run also failed.
    if (outcome.interrupted != 0) work_->status = kStatusInterrupted;
    // A failure of the wait itself goes before a job's. An interrupt with both at 0 still merges
    // the entries the workers wrote.
    const int32_t status = rc != kStatusOk ? rc : outcome.job_status;
    if (status != kStatusOk) return status;
    return merge();
  }

  // Appends behind the entries a target already holds, thread 0 first, so the result need not be
  // in ascending label order. If an append fails, the entries copied so far stay in the target.
  int32_t merge() {
    for (auto [outputs, target] :
         {std::pair<GraphReachWork**, GraphReachWork*>{outputs_, work_}, {outputs2_, work2_}}) {
      if (outputs == nullptr) continue;
      for (int32_t t = 0; t < threads_; ++t) {
        for (int32_t e = 0; e < outputs[t]->entry_count; ++e) {
          int32_t status = kStatusOk;
          GraphReachEntry* entry = GraphReach_AppendEntry(target, &status);
          if (entry == nullptr) return status;
          *entry = outputs[t]->entries[e];
        }
      }
    }
    // The lowest thread with a refused status wins, and an interrupt noted earlier is kept. This
    // reaches only the record; the return value stays 0.
    for (int32_t t = 0; t < threads_ && work_->status == 0; ++t) work_->status = jobs_[t]->refused_status;
    return kStatusOk;
  }

  // The pointers down to work2_ are borrowed from the caller; those from outputs_ on are owned and
  // freed by the destructor.
  GraphExtSettings* settings_;
  HostPool* pool_;
  const GraphLinkTable* table_;
  const GraphBuildOptions* build_;
  const GraphReachOptions* options_;
  const int32_t* labels_;
  int32_t pair_count_;
  const int32_t* nodes_;
  const int32_t* tags_;
  GraphReachWork* work_;
  GraphReachWork* work2_;
  int32_t threads_;
  // Highest tag, or the node count when every node is a source.
  int32_t tag_count_ = 0;
  int32_t group_count_ = 0;
  GraphReachWork** outputs_ = nullptr;
  GraphReachWork** outputs2_ = nullptr;
  GroupPartition* partition_ = nullptr;
  int32_t* group_labels_ = nullptr;
  ReachPair* pairs_ = nullptr;
  // Group g owns pairs_ from pair_start_[g] up to, but not including, pair_start_[g + 1].
  int32_t* pair_start_ = nullptr;
  WorkList* lists_ = nullptr;
  ThreadSet* set_ = nullptr;
  GraphReachGroupWork** jobs_ = nullptr;
};

// Adds to the totals instead of replacing them, so the time spent creating the record stays
// included.
void add_run_time(GraphReachWork* work) {
  if (work->stopwatch == nullptr) return;
  work->cpu_seconds += Stopwatch_CpuSeconds(work->stopwatch);
  work->elapsed_seconds += Stopwatch_RealSeconds(work->stopwatch);
}

}  // namespace

void GraphReach_Progress(void* context, int64_t signalled) { WorkerProgress_Report(context, signalled); }

int32_t GraphReach_CompByGroupThreaded(const GraphLinkTable* table, const GraphBuildOptions* build,
                                       const GraphReachOptions* options, const int32_t* labels, int32_t pair_count,
                                       const int32_t* nodes, const int32_t* tags, GraphReachWork* work,
                                       GraphReachWork* work2) {
  if (work == nullptr) return kStatusBadArgument;
  const bool calling_thread = host_on_flagged_calling_thread();
  int32_t status = kStatusOk;
  // If the start fails, the run is skipped and the record's status keeps its former value.
  if (work->stopwatch != nullptr) status = Stopwatch_Start(work->stopwatch);
  if (status == kStatusOk) {
    work->status = 0;
    GraphExtSettings* settings = options != nullptr ? options->settings : nullptr;
    const bool every_node = options != nullptr && options->every_node_a_source != 0;
    // Tags may be null when no pair is going to be read.
    const bool pairs_used = !every_node && pair_count > 0;
    const ReachGroupInputs inputs{table,
                                  build,
                                  options,
                                  labels,
                                  pair_count,
                                  nodes,
                                  pairs_used ? 1 : 0,
                                  work2 == nullptr ? 1 : 0,
                                  u"GraphReach_CompByGroupThreaded"};
    // Null options give null settings, so the first test also guards the read of options->threads.
    if (settings == nullptr || settings->pool == nullptr || options->threads < 1 || (pairs_used && tags == nullptr)) {
      work->status = kInvalidRun;
      status = kStatusBadArgument;
    } else if (ReachGroups_Check(settings, inputs, work, &status)) {
      // The run ends with this block, so its destructor has finished before the interrupt is
      // reported.
      ThreadedRun run(settings, table, build, options, labels, pair_count, nodes, tags, work, work2);
      status = run.run(calling_thread);
    }
    if (work->status == kStatusInterrupted) Reach_Send(settings, kLevelWarning, kMessageReachInterrupted);
    // Must follow the interrupt message, because a failure overwrites the interrupted status.
    if (status != kStatusOk) work->status = status == kStatusOutOfMemory ? kStatusOutOfMemory : kInvalidRun;
  }
  add_run_time(work);
  return status;
}
