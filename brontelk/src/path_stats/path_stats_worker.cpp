/*
 * Runs one shortest-path search per source and weighting, and turns each into pair counts, a
 * distance sum and eccentricities. The entry multiplies sources by weightings to get the item
 * count; begin builds the search state and node figures in the private pool, item maps its index
 * back to a weighting and a source, and end settles the figures before giving the memory back.
 * Tallies and figures belong to one worker, while the distance sums are shared and written at the
 * source's own slot.
 */
#include "brontelk/src/path_stats/path_stats_worker.h"

#include <initializer_list>
#include <limits>

#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_access.h"
#include "core/threads/work_list.h"
#include "core/threads/worker_body.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// The name the host sees for the worker's pool, spelled as it has always been.
constexpr const char* kPoolName = "GraphSumary_MemPool";

GraphSummaryShortPathWork* work_of(const WorkerBody* body) {
  return static_cast<GraphSummaryShortPathWork*>(body->data);
}

// The weightings asked for, in order: weighted first.
int32_t passes(const GraphSummaryShortPathWork* work, PathWeighting* order) {
  // The count is also the next free slot, so the order has no gaps: with only unweighted asked
  // for, order[0] is unweighted and the count is 1.
  int32_t count = 0;
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted})
    if (PathWeighting_Asked(work->options->path_statistics, w)) order[count++] = w;
  return count;
}

// What a worker keeps for its run, in its own pool.
struct WorkerLocal {
  PathSearcher searcher;
  // Indexed by the weighting's own value, not by its position in the pass order; the slot of a
  // weighting not asked for stays zeroed.
  PathNodeFigures figures[kPathWeightings];
};

int32_t begin(WorkerBody* body) {
  GraphSummaryShortPathWork* work = work_of(body);
  body->step_basis = work->sources->item_count;
  for (PathTally& tally : work->tallies) tally = PathTally{};
  auto* local = static_cast<WorkerLocal*>(host_pool_alloc(body->pool, sizeof(WorkerLocal), true));
  if (local == nullptr) return kStatusOutOfMemory;
  // Stored before the figures and the state are made, so end can find the record even when a later
  // step here fails.
  body->local = local;
  const int32_t n = Graph_NodeCount(work->graph);
  PathWeighting order[kPathWeightings];
  const int32_t count = passes(work, order);
  for (int32_t p = 0; p < count; ++p) {
    const PathWeighting w = order[p];
    if (!PathNodeFigures_Take(&work->results->node_arrays, w, body->pool, n, &local->figures[static_cast<int32_t>(w)]))
      return kStatusOutOfMemory;
  }
  int32_t status = kStatusOk;
  GraphShortPathState* state = GraphShortPath_CreateState(work->graph, body->settings, &status);
  if (state == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  // A state can come back together with a failure. The searcher does not hold it yet, so end would
  // not find it and it is freed here.
  if (status != kStatusOk) {
    GraphShortPath_FreeState(state);
    return status;
  }
  return PathSearcher_Open(&local->searcher, work->graph, body->settings, state, work->adjacencies);
}

int32_t item(WorkerBody* body, int32_t i) {
  GraphSummaryShortPathWork* work = work_of(body);
  PathWeighting order[kPathWeightings];
  passes(work, order);
  const int32_t count = work->sources->item_count;
  // The items run through all sources of the first pass, then all of the second. With 5 sources,
  // item 7 gives pass 7 / 5 = 1 and source entry 7 % 5 = 2.
  const PathWeighting weighting = order[i / count];
  const int32_t source = work->sources->items[i % count];
  auto* local = static_cast<WorkerLocal*>(body->local);
  PathSearcher* searcher = &local->searcher;
  const int32_t rc = PathSearcher_Run(searcher, weighting, source);
  if (rc != kStatusOk) return rc;
  const auto w = static_cast<int32_t>(weighting);
  // This only points at the searcher's arrays, so the scan must be done before the searcher runs
  // again.
  const SourceReach reach{source, searcher->state->dist, searcher->reached, searcher->reached_count};
  work->source_sums[w][source] = PathStats_ScanSource(reach, Graph_NodeCount(work->graph),
                                                      work->options->exclude_self_pairs != 0, &work->tallies[w],
                                                      local->figures[w]);
  return kStatusOk;
}

// Two passes are published as one list of sources: half of each pass.
int32_t published_done(const WorkerBody* body, int32_t finished) {
  const int32_t count = work_of(body)->sources->item_count;
  if (body->item_count <= count) return finished;
  // Needed for odd counts: with 5 sources and 10 items the halves below would end at 5 / 2 + 5 / 2
  // = 4, one short of the 5 sources.
  if (finished >= body->item_count) return count;
  return finished < count ? finished / 2 : (finished - count) / 2 + count / 2;
}

// Also after a cancel: the in-eccentricities of the sources done are merged.
int32_t end(WorkerBody* body) {
  auto* local = static_cast<WorkerLocal*>(body->local);
  if (local == nullptr) return kStatusOk;
  GraphSummaryShortPathWork* work = work_of(body);
  for (int32_t w = 0; w < kPathWeightings; ++w) {
    PathStats_SettleInEccentricity(local->figures[w], work->tallies[w].sources, Graph_NodeCount(work->graph));
    PathNodeFigures_Release(body->pool, &local->figures[w]);
  }
  // The searcher is closed while its state still exists, and the state's pointer is read before
  // the block that holds it goes back to the pool.
  PathSearcher_Close(&local->searcher);
  GraphShortPath_FreeState(local->searcher.state);
  host_pool_free(body->pool, local);
  body->local = nullptr;
  return kStatusOk;
}

}  // namespace

int32_t GraphSummary_ShortPathWorker(WorkerJob* job) {
  static const WorkerBodyOps ops = {kPoolName, 1, begin, item, nullptr, end, published_done};
  auto* work = static_cast<GraphSummaryShortPathWork*>(job->job_data);
  PathWeighting order[kPathWeightings];
  // Multiplied in 64 bits: 1,500,000,000 sources in two passes make 3,000,000,000 items, which a
  // 32-bit index cannot count, so the job is refused.
  const int64_t items = static_cast<int64_t>(work->sources->item_count) * passes(work, order);
  if (items > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  return WorkerBody_Run(job, &ops, static_cast<int32_t>(items), nullptr);
}
