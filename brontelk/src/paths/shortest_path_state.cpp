/*
 * Builds and frees the work record that single-source searches reuse. Creation fills the fields
 * one after another and stops at the first failure, and the free function accepts a record in any
 * of those stages. The record, its arrays and its queue are all made through the same settings.
 */
#include "brontelk/src/paths/shortest_path_state.h"

#include <algorithm>

#include "core/graph/graph_access.h"
#include "core/containers/queue.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

GraphShortPathState* GraphShortPath_CreateState(const Graph* graph, GraphExtSettings* settings, int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  if (settings == nullptr) settings = Graph_GetSettings(graph);
  if (graph == nullptr || settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  HostPool* pool = settings->pool;
  // The free function decides by null tests what to release, so fields not yet filled must already
  // be null in a new record.
  auto* state = static_cast<GraphShortPathState*>(host_pool_alloc(pool, sizeof(GraphShortPathState), true));
  if (state == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  const int32_t n = Graph_NodeCount(graph);
  state->settings = settings;
  state->node_count = n;
  // Never a zero-byte request, which a host may answer with null.
  const size_t entries = static_cast<size_t>(std::max(n, 1));
  *status = kStatusOutOfMemory;
  // The status already says out of memory, so an early return need only hand back the partial
  // state, which the caller still has to free.
  state->pred = static_cast<int32_t*>(host_pool_alloc(pool, entries * sizeof(int32_t), false));
  if (state->pred == nullptr) return state;
  state->colour = static_cast<int32_t*>(host_pool_alloc(pool, entries * sizeof(int32_t), false));
  if (state->colour == nullptr) return state;
  state->queue = Queue_Create(settings, std::max(10, n / 2), status);
  if (state->queue == nullptr) return state;
  state->dist = static_cast<double*>(host_pool_alloc(pool, entries * sizeof(double), false));
  *status = state->dist == nullptr ? kStatusOutOfMemory : kStatusOk;
  return state;
}

int32_t GraphShortPath_FreeState(GraphShortPathState* state) {
  if (state == nullptr) return kStatusOk;
  // Fetched first because the record that leads to the pool is itself freed last.
  HostPool* pool = state->settings->pool;
  if (state->pred != nullptr) host_pool_free(pool, state->pred);
  if (state->colour != nullptr) host_pool_free(pool, state->colour);
  Queue_Destroy(state->queue);
  if (state->dist != nullptr) host_pool_free(pool, state->dist);
  host_pool_free(pool, state);
  return kStatusOk;
}
