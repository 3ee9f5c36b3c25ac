/*
 * Entry point of the shortest-path statistics: it checks its arguments, starts a stopwatch when
 * there is a timer service, clears the in-eccentricities, builds the compact adjacencies once and
 * then searches from each source, serially or on worker threads. Both routes read one PathStatsRun
 * and write into the same results record. Unreachable distances stay infinite while figures are
 * compared and averaged, and turn into missing values only in the last step.
 */
#include "brontelk/src/path_stats/path_stats.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "brontelk/src/path_stats/path_stats_run.h"
#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/path_stats/path_stats_serial.h"
#include "brontelk/src/path_stats/path_stats_threaded.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_access.h"
#include "core/threads/stopwatch.h"
#include "core/threads/thread_set.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusRunError = -2;

// Workers to use: none (0) unless the graph is above the threshold and both
// the option and the results' thread set allow two or more.
int32_t thread_count(const PathStatsRun& run) {
  const GraphSummaryOptions* options = run.options;
  const ThreadSet* set = run.results->threads;
  // A graph exactly at the threshold stays serial. With the option at 8 and a set of 4 the result
  // is 4; with a set of 1 it is 0, so one worker is never started alone.
  if (run.node_count <= options->thread_threshold || options->threads <= 1) return 0;
  if (set == nullptr || set->workers == nullptr || set->lock == nullptr) return 0;
  const int32_t threads = std::min(options->threads, set->count);
  return threads > 1 ? threads : 0;
}

// Has to follow the storing of the tallies: PathTally_Average and the maxima recognise an
// unreachable node by its infinite value, which is gone once it is marked missing.
void finish(const PathStatsRun& run) {
  GraphSummaryNodeArrays* arrays = &run.results->node_arrays;
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted}) {
    if (!PathWeighting_Asked(run.options->path_statistics, w)) continue;
    PathStats_MarkMissing(&run.results->counts, w, PathWeighting_Eccentricity(arrays, w),
                          PathWeighting_InEccentricity(arrays, w), run.node_count);
  }
}

// One searcher serves both weightings, so its heap and reached list are allocated once. Close is
// reached after a failed Open too, and frees whichever of the two was made.
int32_t run_serial(const PathStatsRun& run) {
  PathSearcher searcher{};
  int32_t rc = PathSearcher_Open(&searcher, run.graph, run.settings, run.state, run.adjacencies);
  for (PathWeighting w : {PathWeighting::weighted, PathWeighting::unweighted}) {
    if (rc != kStatusOk) break;
    if (PathWeighting_Asked(run.options->path_statistics, w)) rc = PathStats_RunSerial(run, &searcher, w);
  }
  PathSearcher_Close(&searcher);
  return rc;
}

}  // namespace

int32_t GraphSummary_ShortPathStats(const Graph* graph, GraphShortPathState* state, GraphSummaryResults* results,
                                    const GraphSummaryOptions* options, uint64_t* memory) {
  PathStatsRun run{};
  run.settings = Graph_GetSettings(graph);
  if (graph == nullptr || results == nullptr || options == nullptr || memory == nullptr || run.settings == nullptr)
    return kStatusBadArgument;
  run.node_count = Graph_NodeCount(graph);
  // The searches index these arrays by node number, so a state made for 10 nodes is refused for a
  // graph of 12.
  if (state == nullptr || state->node_count != run.node_count || state->dist == nullptr || state->pred == nullptr ||
      state->colour == nullptr || state->queue == nullptr)
    return kStatusBadArgument;
  run.graph = graph;
  run.graph_type = Graph_GetType(graph);
  run.state = state;
  run.results = results;
  run.options = options;
  run.exclude_self = options->exclude_self_pairs != 0;

  int32_t rc = kStatusOk;
  // Without a timer service the stopwatch stays null and the run goes on untimed. Failures here
  // are returned as codes and leave the results' status alone, unlike those of the searches below.
  if (run.settings->timer_service != nullptr) {
    run.stopwatch = Stopwatch_Create(run.settings, &rc);
    if (run.stopwatch == nullptr) return rc != kStatusOk ? rc : kStatusOutOfMemory;
    rc = Stopwatch_Start(run.stopwatch);
    if (rc != kStatusOk) {
      Stopwatch_Free(run.stopwatch);
      return rc;
    }
  }
  // In-eccentricities are running maxima that scans and merges only raise, so they must start at
  // 0. Eccentricities are assigned outright per source and need no clearing.
  GraphSummaryNodeArrays* arrays = &results->node_arrays;
  const size_t bytes = static_cast<size_t>(run.node_count) * sizeof(double);
  if (arrays->in_eccentricity_weighted != nullptr) std::memset(arrays->in_eccentricity_weighted, 0, bytes);
  if (arrays->in_eccentricity_unweighted != nullptr) std::memset(arrays->in_eccentricity_unweighted, 0, bytes);

  PathAdjacencies adjacencies;
  rc = adjacencies.build(graph, run.settings->pool, options->path_statistics);
  run.adjacencies = &adjacencies;
  const int32_t threads = thread_count(run);
  if (rc == kStatusOk) rc = threads > 0 ? PathStats_RunThreaded(run, threads, memory) : run_serial(run);
  // A serial run that was stopped keeps its figures as far as they got; a
  // threaded one has merged what its workers finished.
  if (rc == kStatusOk || (rc == kStatusInterrupted && threads > 0)) finish(run);
  Stopwatch_Free(run.stopwatch);
  if (rc == kStatusInterrupted) {
    results->status = kStatusInterrupted;
    return kStatusOk;
  }
  // Running out of memory is the one failure from here on that the caller sees as a return code.
  // Any other gives 0, so the caller has to read the results' status as well.
  if (rc == kStatusOk || rc == kStatusOutOfMemory) return rc;
  results->status = kStatusRunError;
  return kStatusOk;
}
