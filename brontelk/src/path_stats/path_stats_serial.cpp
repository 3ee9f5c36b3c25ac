/*
 * Computes the figures of one weighting on the calling thread: for each source it searches, scans
 * the distances into a tally and the per-node arrays, and reports progress. After the loop the
 * in-eccentricities are settled and the tally is stored. The scan has to follow its own search
 * directly, since both work on the one shared state that the next search wipes.
 */
#include "brontelk/src/path_stats/path_stats_serial.h"

#include <algorithm>

#include "brontelk/src/path_stats/path_stats_run.h"
#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/threads/stopwatch.h"
#include "core/graph/graph_access.h"
#include "core/threads/source_poll_pace.h"
#include "core/threads/worker_progress.h"
#include "host/status.h"

namespace {

// Option 111: a row every this many sources; negative (and 0, which would
// divide by zero) means a tenth of the sources, at least 1.
int64_t progress_step(int32_t option, int32_t n) {
  if (option > 0) return option;
  // Rounds up: 95 sources give a step of 10, 5 give 1, and 0 would give 0 without the lower bound.
  return std::max<int64_t>(1, (static_cast<int64_t>(n) + 9) / 10);
}

// The most one source's search and scan can cost: every node and adjacency entry.
int64_t source_work(const PathStatsRun& run) { return int64_t{run.node_count} + 2 * Graph_LinkCount(run.graph); }

}  // namespace

int32_t PathStats_RunSerial(const PathStatsRun& run, PathSearcher* searcher, PathWeighting weighting) {
  const int32_t n = run.node_count;
  const GraphSummaryOptions* options = run.options;
  const bool rows = options->print_level >= kPathStatsProgressLevel && run.settings->message_handler != nullptr;
  PathStats_SendHeaders(run);
  char16_t name[kProgressNameUnits];
  ProgressName_Fill(name, weighting == PathWeighting::weighted ? u"shortpath(wt)" : u"shortpath(unwt)");
  const int64_t step = progress_step(options->progress_step, n);

  GraphSummaryNodeArrays* arrays = &run.results->node_arrays;
  PathNodeFigures figures{};
  // When memory runs out the loop below is skipped through its condition, and the empty figures
  // make the settling step do nothing.
  int32_t rc = PathNodeFigures_Take(arrays, weighting, run.settings->pool, n, &figures) ? kStatusOk
                                                                                          : kStatusOutOfMemory;
  PathTally tally{};
  SourcePollPace pace(options->settings, run.stopwatch, source_work(run));
  for (int32_t s = 0; s < n && rc == kStatusOk; ++s) {
    if (rows && s % step == 0)
      WorkerProgress_SendRow(run.settings, kMessageSourceProgressRow, name, s, n, run.stopwatch);
    // Asked before the search, so a stopped run has scanned sources 0 to s - 1 completely and
    // tally.sources is s.
    if (pace.stop_before(s)) {
      rc = kStatusInterrupted;
      break;
    }
    rc = PathSearcher_Run(searcher, weighting, s);
    if (rc != kStatusOk) break;
    const SourceReach reach{s, run.state->dist, searcher->reached, searcher->reached_count};
    // The scan updates pairs, diameter and source count in the tally itself but only returns the
    // distance sum, which is added here in source order.
    tally.path_sum += PathStats_ScanSource(reach, n, run.exclude_self, &tally, figures);
    pace.finished(s);
  }
  // An interrupted run keeps its figures as far as they got.
  PathStats_SettleInEccentricity(figures, tally.sources, n);
  // The closing row, n of n, is sent only when all sources were done.
  if (rc == kStatusOk && rows)
    WorkerProgress_SendRow(run.settings, kMessageSourceProgressRow, name, n, n, run.stopwatch);
  // After a failed search the counts block is left as it was.
  if (rc == kStatusOk || rc == kStatusInterrupted)
    PathTally_Store(tally, weighting, rc == kStatusOk, &run.results->counts);
  PathNodeFigures_Release(run.settings->pool, &figures);
  return rc;
}
