#include "commlib/propagation/level_start.h"

#include "commlib/base/label_node_state.h"
#include "community/state/pool_array.h"
#include "core/util/random.h"
#include "host/status.h"

int32_t startLabelLevel(CommApp* app, HostPool* pool) {
  const CommEngineState& s = app->engine_state;
  if (!pool_array(pool, s.local_nodes, false, &app->label_states)) return kStatusOutOfMemory;
  int64_t generator = s.generator_base;
  for (int32_t i = 0; i < s.local_nodes; ++i) {
    Random_Next(&generator);
    app->label_states[i].generator = generator;
  }
  for (int32_t i = 0; i < app->nodes; ++i) {
    app->labels[i] = i;
    app->community_sizes[i] = 1;
  }
  app->community_count = app->nodes;
  return kStatusOk;
}

void endLabelLevel(CommApp* app, HostPool* pool) {
  if (app->label_states != nullptr) host_pool_free(pool, app->label_states);
  app->label_states = nullptr;
}
