/*
 * Gathers the links inside large communities into the flat arrays the refinement solves from. Both
 * commands walk the worker's pages through each_inner_entry, so they see the same entries in the
 * same order; the offsets in thread_start have to be set from the counts between the two.
 */
#include "commlib/recursion/recur_links.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/atomic_add.h"
#include "commlib/recursion/recur_state.h"
#include "community/state/comm_app.h"
#include "host/status.h"

namespace {

// Calls visit(node, neighbour, weight, community) for each entry inside a large community.
template <typename Visit>
void each_inner_entry(const CommWorker* worker, Visit&& visit) {
  const CommApp* app = worker->app;
  const RecurState* state = app->engine_state.recursion;
  const int32_t first = app->engine_state.first_node_id;
  forEachNodeRecord(app->engine_state.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    // record.node is relative to first_node_id, while neighbours index the labels as they are.
    const int32_t q = state->labels[record.node + first];
    if (!RecurState_Large(state, q)) return;
    for (int32_t e = 0; e < record.count; ++e)
      if (state->labels[record.neighbours[e]] == q) visit(record.node, record.neighbours[e], record.weights[e], q);
  });
}

}  // namespace

int32_t countRecurLinks(CommWorker* worker) {
  int64_t count = 0;
  each_inner_entry(worker, [&](int32_t, int32_t, double, int32_t) { ++count; });
  worker->app->engine_state.recursion->thread_links[worker->index] = count;
  return kStatusOk;
}

int32_t collectRecurLinks(CommWorker* worker) {
  RecurState* state = worker->app->engine_state.recursion;
  int64_t slot = state->thread_start[worker->index];
  each_inner_entry(worker, [&](int32_t node, int32_t neighbour, double weight, int32_t q) {
    state->from[slot] = node;
    state->to[slot] = neighbour;
    state->weight[slot] = weight;
    // Workers fill separate slots but can meet in one community, so only this counter is atomic.
    Atomic_AddFetch(&state->comm_counter[q], 1);
    ++slot;
  });
  return kStatusOk;
}
