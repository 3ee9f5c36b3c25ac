/*
 * Builds the rows in two passes over the same pages: the workers count, buildOverlapRows turns the
 * counts into start rows and makes arrays of the exact total, and the workers then fill their own
 * stretches without locking. Both passes gather labels in the same way, so labels and pages must
 * not change in between, or a worker would run into its neighbour's stretch.
 */
#include "commlib/counting/overlap_rows.h"

#include <algorithm>
#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/neighbour_labels.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/status.h"

int32_t countOverlapRows(CommWorker* worker) {
  const CommApp* app = worker->app;
  int64_t rows = 0;
  forEachNodeRecord(app->engine_state.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    rows += gatherLabelsByAppearance(record, app->labels, worker->label_scratch, worker->score_list,
                                     &worker->label_slots);
  });
  // A count past int32 reaches the poster as the largest one, which it refuses.
  worker->overlap_rows = static_cast<int32_t>(std::min<int64_t>(rows, std::numeric_limits<int32_t>::max()));
  return kStatusOk;
}

int32_t fillOverlapRows(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommSolution* solution = app->engine_state.solution;
  int32_t row = worker->start_index;
  forEachNodeRecord(app->engine_state.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    double total = 0.0;
    // The divisor covers the node's whole entry list: weights 1, 1 and 2 with labels 5, 5 and 8
    // give total 4 and two rows of 0.5.
    for (int32_t e = 0; e < record.count; ++e) total += record.weights[e];
    const int32_t k = gatherLabelsByAppearance(record, app->labels, worker->label_scratch, worker->score_list,
                                               &worker->label_slots);
    // The row number runs on from record to record; only j restarts.
    for (int32_t j = 0; j < k; ++j, ++row) {
      solution->overlap_nodes[row] = record.node;
      solution->overlap_communities[row] = worker->label_scratch[j];
      solution->overlap_intensities[row] = worker->score_list[j] / total;
    }
  });
  worker->overlap_rows = row - worker->start_index;
  return kStatusOk;
}

int32_t buildOverlapRows(CommApp* app, CommSolution* solution) {
  int32_t code = runThreadCommand(app, kCommandCountOverlapRows);
  if (code != kStatusOk) return code;
  int64_t total = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    // A running sum: counts 3, 0 and 5 give starts 0, 3 and 3, and a total of 8.
    app->workers[k].start_index = static_cast<int32_t>(total);
    total += app->workers[k].overlap_rows;
    // Tested after each addition, so the next start always fits its cast, and a count capped at
    // the int32 maximum is refused here.
    if (total >= std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  }
  HostPool* pool = solution->level_pool;
  if (!pool_array(pool, total, false, &solution->overlap_nodes) ||
      !pool_array(pool, total, false, &solution->overlap_communities) ||
      !pool_array(pool, total, false, &solution->overlap_intensities))
    return kStatusOutOfMemory;
  solution->overlap_rows = static_cast<int32_t>(total);
  app->engine_state.solution = solution;
  code = runThreadCommand(app, kCommandFillOverlapRows);
  // Cleared whether or not the fill succeeded, so the run state keeps no pointer to the solution
  // after it.
  app->engine_state.solution = nullptr;
  return code;
}
