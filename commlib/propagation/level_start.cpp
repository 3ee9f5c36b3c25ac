#include "commlib/propagation/level_start.h"

#include "commlib/base/comm_worker.h"
#include "commlib/base/label_node_state.h"
#include "commlib/workers/node_chunks.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "core/util/random.h"
#include "host/status.h"

namespace {

// Labels and sizes of nodes first to end - 1.
void start_labels(CommApp* app, int32_t first, int32_t end) {
  for (int32_t i = first; i < end; ++i) {
    app->labels[i] = i;
    app->community_sizes[i] = 1;
  }
}

// The generators of local nodes first to end - 1: node i's is the (i + 1)-th
// draw from the base state, which `generator` holds after `first` draws.
void start_generators(CommApp* app, int32_t first, int32_t end, int64_t generator) {
  for (int32_t i = first; i < end; ++i) {
    Random_Next(&generator);
    app->label_states[i].generator = generator;
  }
}

}  // namespace

int32_t startLevelLabels(CommWorker* worker) {
  CommApp* app = worker->app;
  const NodeChunk labels = nodeChunk(app->nodes, app->thread_count, worker->index);
  start_labels(app, labels.start, labels.start + labels.length);
  const NodeChunk states = nodeChunk(app->engine_state.local_nodes, app->thread_count, worker->index);
  int64_t generator = 0;
  // The poster checked that the base state can be skipped.
  Random_Skip(app->engine_state.generator_base, states.start, &generator);
  start_generators(app, states.start, states.start + states.length, generator);
  return kStatusOk;
}

int32_t startLabelLevel(CommApp* app, HostPool* pool) {
  const CommEngineState& s = app->engine_state;
  if (!pool_array(pool, s.local_nodes, false, &app->label_states)) return kStatusOutOfMemory;
  app->community_count = app->nodes;
  // The workers, where there are any, touch the arrays they will read first;
  // a base state whose draws reach 0 draws from the clock, one by one.
  const bool working = app->role == kRoleSoloist || app->role == kRoleCaptain;
  int64_t skipped = 0;
  if (working && Random_Skip(s.generator_base, 0, &skipped)) return runThreadCommand(app, kCommandStartLevelLabels);
  start_generators(app, 0, s.local_nodes, s.generator_base);
  start_labels(app, 0, app->nodes);
  return kStatusOk;
}

void endLabelLevel(CommApp* app, HostPool* pool) {
  if (app->label_states != nullptr) host_pool_free(pool, app->label_states);
  app->label_states = nullptr;
}
