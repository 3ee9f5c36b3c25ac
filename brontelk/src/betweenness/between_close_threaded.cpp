/*
 * Spreads the sources of one run over worker threads and finishes on the calling thread. Each
 * worker gets a record pointing to the shared source list, search graph, cursor and striped sum;
 * it takes sources from the cursor, adds its results into the caller's arrays and leaves its
 * largest distance in the record. The search graph's address goes into the records before the
 * graph is built, so building it must come before Workers_Run. After the wait, the largest
 * distances are combined and the results normalised, unless the run failed or was interrupted.
 */
#include "brontelk/src/betweenness/between_close_threaded.h"

#include <algorithm>

#include "brontelk/src/betweenness/between_close_run.h"
#include "brontelk/src/betweenness/between_close_worker.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/containers/stack.h"
#include "core/graph/graph_access.h"
#include "core/settings/assert_abort.h"
#include "core/settings/ext_settings.h"
#include "core/threads/striped_sum.h"
#include "core/threads/thread_set.h"
#include "core/threads/work_cursor.h"
#include "core/threads/worker_progress.h"
#include "core/threads/worker_run.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int64_t kNoWorkspaceLine = 833;
constexpr int64_t kNoThreadsLine = 834;
constexpr int64_t kStackInUseLine = 875;

// The workers and their records, given back on every exit; the workers
// themselves have ended by then (Workers_Run leaves none running).
class ThreadedParts {
 public:
  ThreadedParts(GraphExtSettings* settings, ThreadSet* set, int32_t threads)
      : settings_(settings), set_(set), threads_(threads) {}
  // Treats every non-null slot below threads_ as its own, so those slots must be empty when the
  // object is made. Null slots are skipped because prepare may have stopped part-way.
  ~ThreadedParts() {
    for (int32_t t = 0; t < threads_; ++t) {
      if (set_->workers[t] == nullptr) continue;
      // Read before Worker_Destroy, since the worker that holds the pointer is gone afterwards.
      void* record = set_->workers[t]->job.job_data;
      // A worker that cannot be destroyed stays in its slot, for the set to
      // deal with, and keeps its record.
      if (Worker_Destroy(set_->workers[t]) != kStatusOk) continue;
      set_->workers[t] = nullptr;
      host_pool_free(settings_->pool, record);
    }
  }
  ThreadedParts(const ThreadedParts&) = delete;
  ThreadedParts& operator=(const ThreadedParts&) = delete;

  // One worker per thread, each taking its sources from the cursor and
  // adding its sums through the stripes.
  int32_t prepare(const BetweenCloseRun& run, WorkCursor* cursor, StripedSum* sum) {
    // On failure, the workers already made stay in their slots and the destructor gives them back.
    int32_t status = kStatusOk;
    const BetweenCloseCall& call = run.call();
    for (int32_t t = 0; t < threads_; ++t) {
      // Zeroed, so a worker that never reaches its merge reports a largest distance of 0.
      auto* record = static_cast<GraphCentrBetweenCloseWork*>(
          host_pool_alloc(settings_->pool, sizeof(GraphCentrBetweenCloseWork), true));
      if (record == nullptr) return kStatusOutOfMemory;
      record->graph = &run.search_graph();
      record->options = call.options;
      record->cursor = cursor;
      record->sources = run.sources();
      record->shared = call.results;
      record->sum = sum;
      record->weighted = call.weighted;
      // The even share rounded up: 10 sources on 4 threads give (10 + 3) / 4 = 3. The 64-bit sum
      // keeps a count near the int32_t limit from overflowing. It does not cap a worker, whose own
      // list has room for every source.
      record->share = static_cast<int32_t>((int64_t{cursor->count()} + threads_ - 1) / threads_);
      record->first_stripe = StripedSum::first_stripe(t, threads_);
      set_->workers[t] =
          Worker_Create(settings_, t, GraphCentr_BetweenCloseWorker, record, set_->lock, &status);
      // The slot is null here, so the destructor could not find this record; it has to be freed
      // now.
      if (set_->workers[t] == nullptr) {
        host_pool_free(settings_->pool, record);
        return status != kStatusOk ? status : kStatusOutOfMemory;
      }
    }
    return kStatusOk;
  }

  // Reads every slot without a null test, so it may be called only after prepare succeeded, and
  // only after the workers have ended, since each writes its figure in its merge.
  double largest_distance() const {
    double largest = 0.0;
    for (int32_t t = 0; t < threads_; ++t) {
      const auto* record = static_cast<const GraphCentrBetweenCloseWork*>(set_->workers[t]->job.job_data);
      largest = std::max(largest, record->largest_distance);
    }
    return largest;
  }

 private:
  GraphExtSettings* settings_;
  ThreadSet* set_;
  int32_t threads_;
};

}  // namespace

void GraphCentr_BetweenCloseProgress(void* context, int64_t signalled) { WorkerProgress_Report(context, signalled); }

int32_t GraphCentr_BetweenCloseThreaded(const Graph* graph, const GraphCentrOptions* options,
                                        GraphCentrBrandesWork* work, ThreadSet* threads, double* node_betweenness,
                                        double* link_betweenness, double* closeness, double* in_sum,
                                        double* out_sum, double* largest_distance, int32_t* unreached_as_target,
                                        int32_t* unreached_as_source, int32_t weighted, int32_t source_count,
                                        const int32_t* sources, int32_t* status, int64_t* memory) {
  // These three are written through on the way out, even by an interrupted run, so they are
  // required before anything else is looked at.
  if (status == nullptr || largest_distance == nullptr || memory == nullptr) return kStatusBadArgument;
  *status = kStatusOk;
  *memory = 0;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  if (graph == nullptr || options == nullptr || settings == nullptr || settings->pool == nullptr)
    return kStatusBadArgument;
  *largest_distance = 0.0;
  const int32_t count_of_threads = options->threads;
  if (work == nullptr || count_of_threads < 1) {
    Assert_Fail(settings, kThreadedAssertSource, work == nullptr ? kNoWorkspaceLine : kNoThreadsLine);
    return kStatusBadArgument;
  }
  // The set may hold more slots than the run uses; only the first count_of_threads are touched.
  if (threads == nullptr || threads->workers == nullptr || threads->lock == nullptr ||
      threads->count < count_of_threads) {
    return kStatusBadArgument;
  }
  BetweenCloseRun run(BetweenClose_Gather(graph, options, work, node_betweenness, link_betweenness, closeness, in_sum,
                                          out_sum, largest_distance, unreached_as_target, unreached_as_source,
                                          weighted, source_count, sources));
  int32_t rc = run.begin();
  if (rc != kStatusOk) return rc;
  // A top of 0 or more means the caller's stack still holds entries. Closeness alone skips this
  // test. The refusal comes before any result array is cleared.
  if (node_betweenness != nullptr && work->stack != nullptr && work->stack->top >= 0) {
    Assert_Fail(settings, kThreadedAssertSource, kStackInUseLine);
    return kStatusBadArgument;
  }
  rc = run.take_sources();
  if (rc != kStatusOk) return rc;
  // Both outlive the workers, which the parts end before they go.
  WorkCursor cursor(run.source_count(), SearchGraph::batch_limit(run.mode(), weighted != 0));
  const bool links = node_betweenness != nullptr && link_betweenness != nullptr;
  // One range covers both kinds of result: nodes at 0 to n - 1, links from n on. With 5 nodes and
  // 8 links it is 13 long and link 0 sits at position 5; the worker's merge subtracts n again.
  // Without link betweenness it ends at n.
  StripedSum sum(int64_t{Graph_NodeCount(graph)} + (links ? Graph_LinkCount(graph) : 0));
  ThreadedParts parts(settings, threads, count_of_threads);
  rc = parts.prepare(run, &cursor, &sum);
  if (rc != kStatusOk) return rc;
  // Comes after prepare, so a failure to make the workers leaves the caller's arrays as they were,
  // and before Workers_Run, because the workers add to these arrays.
  run.clear_results();
  rc = run.build_search_graph();
  if (rc != kStatusOk) return rc;
  // With no source to search the graph check is skipped, as in the serial run, which checks it
  // only on reaching its first source.
  if (run.source_count() > 0) {
    // The workers' settings hold no message handler: their searches refuse silently.
    GraphExtSettings silent = *settings;
    silent.message_handler = nullptr;
    rc = run.search_graph().check(&silent);
    if (rc != kStatusOk) return rc;
  }
  if (settings->message_handler != nullptr) run.send_headers();

  // The wait keeps only the address of this struct, which is valid because Workers_Run returns
  // before the frame ends. Progress and wait share the same lock and the same lock_held flag.
  WorkerProgress progress{};
  progress.workers = threads->workers;
  progress.count = count_of_threads;
  progress.settings = settings;
  progress.stopwatch = run.stopwatch();
  progress.run_lock = threads->lock;
  progress.lock_held = &threads->lock_held;
  progress.print_level = options->print_level;
  progress.row_code = kMessageSourceProgressRow;
  progress.total = run.source_count();
  progress.needs_stopwatch = 1;
  progress.empty_reads_zero = 1;
  // Copies the whole fixed-size field, so both arrays must have kProgressNameUnits entries.
  std::copy(run.job_name(), run.job_name() + kProgressNameUnits, progress.name);
  const WorkersWait wait{settings,
                         threads->lock,
                         &threads->lock_held,
                         options->print_level,
                         Worker_WaitIntervalMs(options->progress_interval),
                         GraphCentr_BetweenCloseProgress,
                         &progress,
                         0};
  WorkersOutcome outcome{};
  // The code of the call and the workers' job status are tested separately. Either failure returns
  // before *memory is set, which then stays 0.
  rc = Workers_Run(threads->workers, count_of_threads, &wait, &outcome);
  if (rc != kStatusOk) return rc;
  if (outcome.job_status != kStatusOk) return outcome.job_status;
  *memory = outcome.memory;
  // Workers cancelled by the wait merged nothing: the sums are not whole,
  // whatever the check answers now.
  const bool asked = GraphExtSettings_Interrupted(options->settings);
  // An interrupted run returns 0 and reports through *status. The largest distance keeps the 0 set
  // at the start, and nothing is normalised.
  if (outcome.interrupted != 0 || asked) {
    *status = kStatusInterrupted;
    return kStatusOk;
  }
  *largest_distance = std::max(*largest_distance, parts.largest_distance());
  // Reads the largest distance through the caller's pointer, so the workers' maximum has to be
  // stored there first.
  return run.normalize();
}
