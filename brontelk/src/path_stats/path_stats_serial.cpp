#include "brontelk/src/path_stats/path_stats_serial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brontelk/src/path_stats/path_stats_run.h"
#include "brontelk/src/path_stats/path_stats_search.h"
#include "brontelk/src/paths/shortest_path_state.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/threads/stopwatch.h"
#include "core/graph/graph_access.h"
#include "core/settings/interrupt_pace.h"
#include "core/threads/worker_progress.h"
#include "host/status.h"

namespace {

// Polls about every 1.5 seconds, judged by the first source's time.
constexpr double kPollSeconds = 1.5;
constexpr int64_t kPollSpacingWhenInstant = 20000;

int64_t poll_spacing(double first_source_seconds) {
  if (first_source_seconds <= 0.0) return kPollSpacingWhenInstant;
  const double spacing = std::ceil(kPollSeconds / first_source_seconds);
  return static_cast<int64_t>(std::min(spacing, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Option 111: a row every this many sources; negative (and 0, which would
// divide by zero) means a tenth of the sources, at least 1.
int64_t progress_step(int32_t option, int32_t n) {
  if (option > 0) return option;
  return std::max<int64_t>(1, (static_cast<int64_t>(n) + 9) / 10);
}

bool interrupt_usable(const GraphExtSettings* settings) {
  return settings != nullptr && settings->interrupt_check != nullptr && settings->interrupt_user_data != nullptr;
}

// The most one source's search and scan can cost: every node and adjacency entry.
int64_t source_work(const PathStatsRun& run) { return int64_t{run.node_count} + 2 * Graph_LinkCount(run.graph); }

}  // namespace

int32_t PathStats_RunSerial(const PathStatsRun& run, PathSearcher* searcher, PathWeighting weighting) {
  const int32_t n = run.node_count;
  const GraphSummaryOptions* options = run.options;
  const bool rows = options->print_level >= kPathStatsProgressLevel && run.settings->message_handler != nullptr;
  const bool polls = interrupt_usable(options->settings);
  PathStats_SendHeaders(run);
  char16_t name[kProgressNameUnits];
  ProgressName_Fill(name, weighting == PathWeighting::weighted ? u"shortpath(wt)" : u"shortpath(unwt)");
  const int64_t step = progress_step(options->progress_step, n);

  GraphSummaryNodeArrays* arrays = &run.results->node_arrays;
  double* eccentricity = PathWeighting_Eccentricity(arrays, weighting);
  double* in_eccentricity = PathWeighting_InEccentricity(arrays, weighting);
  PathTally tally{};
  int64_t spacing = 1;
  double first_start = 0.0;
  // The spacing comes from the first source alone, which may cost next to
  // nothing (an isolated node): the work done also brings a poll due.
  InterruptPace pace(options->settings);
  const int64_t work = source_work(run);
  for (int32_t s = 0; s < n; ++s) {
    if (rows && s % step == 0)
      WorkerProgress_SendRow(run.settings, kMessagePathStatsRow, name, s, n, run.stopwatch);
    bool stop = false;
    if (polls && s % spacing == 0) {
      stop = GraphExtSettings_Interrupted(options->settings);
      pace.polled();
    } else if (s > 0) {
      stop = pace.stop_after(work);
    }
    if (stop) {
      PathTally_Store(tally, weighting, false, &run.results->counts);
      return kStatusInterrupted;
    }
    if (s == 0 && run.stopwatch != nullptr) first_start = Stopwatch_RealSeconds(run.stopwatch);
    const int32_t rc = PathSearcher_Run(searcher, weighting, s);
    if (rc != kStatusOk) return rc;
    tally.path_sum +=
        PathStats_ScanSource(run.state->dist, n, s, run.exclude_self, &tally, eccentricity, in_eccentricity);
    if (s == 0 && run.stopwatch != nullptr) spacing = poll_spacing(Stopwatch_RealSeconds(run.stopwatch) - first_start);
  }
  if (rows) WorkerProgress_SendRow(run.settings, kMessagePathStatsRow, name, n, n, run.stopwatch);
  PathTally_Store(tally, weighting, true, &run.results->counts);
  return kStatusOk;
}
