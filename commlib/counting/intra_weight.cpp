/*
 * Compares labels entry by entry over the worker's own pages, in a local sum stored once at the
 * end; labels must stay unchanged while the workers run.
 */
#include "commlib/counting/intra_weight.h"

#include "commlib/base/adjacency_page.h"
#include "community/state/comm_app.h"
#include "host/status.h"

int32_t sumIntraWeight(CommWorker* worker) {
  const CommApp* app = worker->app;
  const int32_t* labels = app->labels;
  // Starts from the stored value, so an earlier sum would be added to.
  double sum = worker->intra_weight;
  forEachNodeRecord(app->engine_state.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    const int32_t label = labels[record.node];
    for (int32_t e = 0; e < record.count; ++e)
      if (labels[record.neighbours[e]] == label) sum += record.weights[e];
  });
  worker->intra_weight = sum;
  return kStatusOk;
}
