#include "commlib/counting/community_counts.h"

#include "commlib/base/label_node_state.h"
#include "commlib/counting/label_tally.h"
#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "host/status.h"

namespace {

// Counts label_of(i) for every node i of the worker's chunk. The large
// communities' labels recur all over the chunk: counted in a small table of
// the worker's own, they reach the shared counters once per stay in the table
// instead of once per node, and the workers stop fighting over those
// counters' cache lines.
template <typename LabelOf>
void count_chunk_labels(CommWorker* worker, LabelOf label_of) {
  CommLabelCounter* counters = worker->app->label_counters;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  LabelTally tally;
  for (int32_t i = worker->chunk_start; i < end; ++i) tally.add(label_of(i), counters);
  tally.flush(counters);
}

}  // namespace

int32_t computeCommNNodes(CommWorker* worker) {
  const int32_t* labels = worker->app->labels;
  count_chunk_labels(worker, [labels](int32_t i) { return labels[i]; });
  return kStatusOk;
}

int32_t gatherAndCountLabels(CommWorker* worker) {
  int32_t* labels = worker->app->labels;
  const LabelNodeState* states = worker->app->label_states;
  count_chunk_labels(worker, [labels, states](int32_t i) { return labels[i] = states[i].new_label; });
  return kStatusOk;
}

int32_t copyCommNNodes(CommWorker* worker) {
  CommApp* app = worker->app;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  for (int32_t l = worker->chunk_start; l < end; ++l) {
    app->community_sizes[l] = static_cast<int32_t>(app->label_counters[l].count);
    app->label_counters[l].count = 0;
  }
  return kStatusOk;
}

int32_t computeCommunityCounts(CommApp* app) {
  splitChunks(app, app->nodes);
  return runThreadCommand(app, kCommandComputeCommNNodes);
}

int32_t gatherAndCountCommunities(CommApp* app) {
  splitChunks(app, app->nodes);
  return runThreadCommand(app, kCommandGatherAndCountLabels);
}

int32_t handOverCommunityCounts(CommApp* app) {
  splitChunks(app, app->nodes);
  return runThreadCommand(app, kCommandCopyCommNNodes);
}

int32_t countCommunityNodes(CommApp* app) {
  const int32_t code = computeCommunityCounts(app);
  return code == kStatusOk ? handOverCommunityCounts(app) : code;
}
