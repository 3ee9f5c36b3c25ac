// The adjacency of one level of a sub-solve, in memory: every link that is
// not a self-link gives an entry at each end, each node's entries in
// ascending link order.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Fills the state's adjacency offsets, neighbours and weights, each node's
// item count and weighted degree, the maximum degree, the total weight (the
// sum of the weighted degrees) and the neighbour scratch, all in the run
// pool of a state that initApp made; a missing weight array weighs every
// link 1.0. 0, or 0x803fc002.
int32_t buildAdjacency(CommApp* app, int32_t nodes, int64_t links, const int32_t* from, const int32_t* to,
                       const double* weights);

// Calls visit(neighbour, weight) for every entry of the node, in order.
template <typename Visit>
void SubAdjacency_Each(const CommApp* app, int32_t node, Visit&& visit) {
  const CommEngineState& state = app->engine_state;
  for (int64_t e = state.adjacency_offsets[node]; e < state.adjacency_offsets[node + 1]; ++e)
    visit(state.adjacency_neighbours[e], state.adjacency_weights[e]);
}
