/*
 * Spreads the sources over worker threads and merges what they found. Preparation deals the
 * sources into lists and gives each worker its own results record, while the distance sums go into
 * arrays shared by all workers and indexed by source. The calling thread then waits in
 * Workers_Run, reporting progress, and merges once the workers have ended. A ThreadedJob owns
 * everything taken for the call, so each early return releases it through the destructor.
 */
#include "brontelk/src/path_stats/path_stats_threaded.h"

#include <algorithm>
#include <initializer_list>

#include "brontelk/src/path_stats/path_stats_run.h"
#include "brontelk/src/path_stats/path_stats_worker.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/threads/thread_set.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_progress.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"
#include "core/settings/print_level.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Everything the threaded path takes for one call; released in reverse.
struct ThreadedJob {
  GraphExtSettings* settings = nullptr;
  ThreadSet* set = nullptr;
  int32_t threads = 0;
  WorkList* lists = nullptr;
  GraphSummaryResults** worker_results = nullptr;
  GraphSummaryShortPathWork** works = nullptr;
  // One array per weighting, indexed by source number; it stays null for a weighting that was not
  // asked for.
  double* source_sums[kPathWeightings] = {nullptr, nullptr};
  GraphSummaryOptions worker_options{};

  // Workers go first, because they hold pointers to the work blocks, which in turn point to the
  // records, lists and sums. It also cleans up after a partial preparation, hence the null tests.
  // Settings and set must be filled in before the job goes out of scope, since both are used
  // without a test.
  ~ThreadedJob() {
    HostPool* pool = settings->pool;
    // Threads were joined by Workers_Run; a worker that cannot be destroyed
    // stays in the set, which deals with it when the results go.
    Workers_DestroyAll(set->workers, threads);
    for (int32_t k = 0; k < threads; ++k) {
      // A slot that is still filled means its worker was not destroyed and may still refer to its
      // work block, so that block is not freed.
      if (works != nullptr && works[k] != nullptr && set->workers[k] == nullptr) host_pool_free(pool, works[k]);
      if (worker_results != nullptr && worker_results[k] != nullptr) GraphSummary_FreeResults(worker_results[k]);
    }
    if (works != nullptr) host_pool_free(pool, works);
    if (worker_results != nullptr) host_pool_free(pool, worker_results);
    for (double* sums : source_sums)
      if (sums != nullptr) host_pool_free(pool, sums);
    WorkList_Free(settings, lists);
  }
};

template <typename T>
T* take(HostPool* pool, int64_t count) {
  // Asks for at least one element, so that a count of 0 does not become a request for no bytes,
  // whose null could be taken for lack of memory.
  return static_cast<T*>(host_pool_alloc(pool, static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(T), true));
}

int32_t prepare(ThreadedJob* job, const PathStatsRun& run) {
  HostPool* pool = job->settings->pool;
  const int32_t n = run.node_count;
  const int32_t threads = job->threads;
  int32_t status = kStatusOk;
  // Room for the longest round-robin share: 10 nodes over 4 threads need lists of up to 3, and 10
  // / 4 + 1 is 3. For 8 nodes the bound of 3 leaves one entry spare.
  job->lists = WorkList_Create(job->settings, threads, n / threads + 1, &status);
  if (job->lists == nullptr) return status;
  status = WorkList_DealRoundRobin(job->lists, n, threads);
  if (status != kStatusOk) return status;
  job->worker_results = take<GraphSummaryResults*>(pool, threads);
  job->works = take<GraphSummaryShortPathWork*>(pool, threads);
  if (job->worker_results == nullptr || job->works == nullptr) return kStatusOutOfMemory;
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted}) {
    if (!PathWeighting_Asked(run.options->path_statistics, w)) continue;
    // A reference into the job, so the array belongs to the destructor as soon as it is allocated.
    double*& sums = job->source_sums[static_cast<int32_t>(w)];
    sums = take<double>(pool, n);
    if (sums == nullptr) return kStatusOutOfMemory;
  }
  // The workers' records need the per-node arrays but no thread set of their own.
  job->worker_options = *run.options;
  // Set on a copy, as the caller's options are const and still hold the real thread count.
  job->worker_options.threads = 0;
  for (int32_t k = 0; k < threads; ++k) {
    job->worker_results[k] =
        GraphSummary_CreateResults(job->settings, run.graph_type, n, 0, &job->worker_options, &status);
    if (status != kStatusOk) return status;
    auto* work = take<GraphSummaryShortPathWork>(pool, 1);
    if (work == nullptr) return kStatusOutOfMemory;
    // Stored before anything else can fail, so that the destructor finds the block if creating the
    // worker does not succeed.
    job->works[k] = work;
    work->graph = run.graph;
    work->adjacencies = run.adjacencies;
    work->results = job->worker_results[k];
    work->options = run.options;
    work->sources = &job->lists->entries[k];
    for (int32_t w = 0; w < kPathWeightings; ++w) work->source_sums[w] = job->source_sums[w];
    // The work block is the worker's context and must stay valid until the worker is destroyed.
    // All workers share the set's lock.
    job->set->workers[k] = Worker_Create(job->settings, k, GraphSummary_ShortPathWorker, work, job->set->lock, &status);
    // A null worker counts as a failure even when the status says otherwise, and is then reported
    // as lack of memory.
    if (job->set->workers[k] == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  }
  return kStatusOk;
}

// Worker figures into the results, weighting by weighting; path sums in
// source order so the average does not depend on the thread count.
void merge(const ThreadedJob& job, const PathStatsRun& run) {
  // Reads the workers' records without a lock, so it may run only after Workers_Run has returned.
  GraphSummaryNodeArrays* arrays = &run.results->node_arrays;
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted}) {
    if (!PathWeighting_Asked(run.options->path_statistics, w)) continue;
    const auto index = static_cast<int32_t>(w);
    double* eccentricity = PathWeighting_Eccentricity(arrays, w);
    double* in_eccentricity = PathWeighting_InEccentricity(arrays, w);
    PathTally tally{};
    for (int32_t k = 0; k < job.threads; ++k) {
      const GraphSummaryShortPathWork* work = job.works[k];
      tally.pairs += work->tallies[index].pairs;
      tally.diameter = std::max(tally.diameter, work->tallies[index].diameter);
      GraphSummaryNodeArrays* own = &work->results->node_arrays;
      const double* own_eccentricity = PathWeighting_Eccentricity(own, w);
      const double* own_in = PathWeighting_InEccentricity(own, w);
      if (eccentricity != nullptr && own_eccentricity != nullptr) {
        // Only the entries of the worker's own sources are copied; its array has n entries, and
        // copying all of them would overwrite the values of other workers.
        for (int32_t i = 0; i < work->sources->item_count; ++i) {
          const int32_t s = work->sources->items[i];
          eccentricity[s] = own_eccentricity[s];
        }
      }
      if (in_eccentricity != nullptr && own_in != nullptr)
        for (int32_t j = 0; j < run.node_count; ++j) in_eccentricity[j] = std::max(in_eccentricity[j], own_in[j]);
    }
    const double* sums = job.source_sums[index];
    // Adding worker subtotals instead would round differently for 2 threads than for 4. An entry
    // whose source was never scanned has to read 0 here.
    for (int32_t s = 0; s < run.node_count; ++s) tally.path_sum += sums[s];
    // Stored as finished even after an interrupt, so the field holds the average over the merged
    // pairs, where a stopped serial run leaves the raw path sum.
    PathTally_Store(tally, w, true, &run.results->counts);
  }
}

}  // namespace

// Handed to Workers_Run as the progress callback; its context is the WorkerProgress filled in by
// PathStats_RunThreaded.
void GraphSummary_ShortPathProgress(void* context, int64_t signalled) { WorkerProgress_Report(context, signalled); }

int32_t PathStats_RunThreaded(const PathStatsRun& run, int32_t threads, uint64_t* memory) {
  // Settings, set and thread count are filled in before prepare, as both prepare and the
  // destructor depend on them.
  ThreadedJob job;
  job.settings = run.settings;
  job.set = run.results->threads;
  job.threads = threads;
  PathStats_SendHeaders(run);
  int32_t rc = prepare(&job, run);
  if (rc != kStatusOk) return rc;

  const int32_t print_level = PrintLevel_Nested(run.options->print_level);
  // Lives on this stack frame and is lent to the wait block by pointer, which holds because
  // Workers_Run returns before the frame ends.
  WorkerProgress progress{};
  progress.workers = job.set->workers;
  progress.count = threads;
  progress.settings = run.settings;
  progress.stopwatch = run.stopwatch;
  progress.run_lock = job.set->lock;
  progress.lock_held = &job.set->lock_held;
  progress.print_level = print_level;
  progress.row_code = kMessageSourceProgressRow;
  progress.total = run.node_count;
  ProgressName_Fill(progress.name, u"shortpath");
  const WorkersWait wait{run.settings, job.set->lock, &job.set->lock_held, print_level,
                         Worker_WaitIntervalMs(run.options->progress_interval), GraphSummary_ShortPathProgress,
                         &progress, 0};
  WorkersOutcome outcome{};
  rc = Workers_Run(job.set->workers, threads, &wait, &outcome);
  *memory = static_cast<uint64_t>(outcome.memory);
  // Two failures are told apart: that of running the workers and that reported by a worker's job.
  // Neither is merged, though the memory figure is already set by then.
  if (rc != kStatusOk) return rc;
  if (outcome.job_status != kStatusOk) return outcome.job_status;
  merge(job, run);
  // The interrupt is reported only after merging, so the caller can still finish the partial
  // figures.
  return outcome.interrupted != 0 ? kStatusInterrupted : kStatusOk;
}
