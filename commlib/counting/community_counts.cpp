#include "commlib/counting/community_counts.h"

#include <initializer_list>

#include "commlib/base/atomic_add.h"
#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "host/status.h"

int32_t computeCommNNodes(CommWorker* worker) {
  CommApp* app = worker->app;
  const int32_t* labels = app->labels;
  CommLabelCounter* counters = app->label_counters;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  // Neighbouring nodes often share a label: one add per run of them spares
  // the workers fights over the cache lines of the large communities.
  int32_t run_label = -1;
  int64_t run = 0;
  for (int32_t i = worker->chunk_start; i < end; ++i) {
    if (labels[i] == run_label) {
      ++run;
      continue;
    }
    if (run > 0) Atomic_AddFetch(&counters[run_label].count, run);
    run_label = labels[i];
    run = 1;
  }
  if (run > 0) Atomic_AddFetch(&counters[run_label].count, run);
  return kStatusOk;
}

int32_t copyCommNNodes(CommWorker* worker) {
  CommApp* app = worker->app;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  for (int32_t l = worker->chunk_start; l < end; ++l)
    app->community_sizes[l] = static_cast<int32_t>(app->label_counters[l].count);
  return kStatusOk;
}

int32_t resetCommNNodes(CommWorker* worker) {
  CommApp* app = worker->app;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  for (int32_t l = worker->chunk_start; l < end; ++l) app->label_counters[l].count = 0;
  return kStatusOk;
}

int32_t countCommunityNodes(CommApp* app) {
  for (int32_t command : {kCommandComputeCommNNodes, kCommandCopyCommNNodes}) {
    splitChunks(app, app->nodes);
    const int32_t code = runThreadCommand(app, command);
    if (code != kStatusOk) return code;
  }
  return kStatusOk;
}

int32_t resetCommunityCounters(CommApp* app) {
  splitChunks(app, app->nodes);
  return runThreadCommand(app, kCommandResetCommNNodes);
}
