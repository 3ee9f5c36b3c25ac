/*
 * Sets 1.0 in the worker's own chunk of the shared weight column: start 100 and length 50 fill
 * entries 100 to 149.
 */
#include "commlib/input/unit_weights.h"

#include <algorithm>

#include "commlib/base/comm_worker.h"
#include "community/state/comm_app.h"
#include "host/status.h"

int32_t fillUnitWeights(CommWorker* worker) {
  double* weights = worker->app->engine_state.link_weight;
  std::fill(weights + worker->chunk_start, weights + worker->chunk_start + worker->chunk_length, 1.0);
  return kStatusOk;
}
