#include "commlib/counting/count_node_links.h"

#include "commlib/base/atomic_add.h"
#include "community/state/comm_app.h"
#include "host/status.h"

int32_t countNodeLinks(CommWorker* worker) {
  CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const bool undirected = app->options.graph_type == 0;
  // Node v's counter is local node v - first node (a process without nodes has no counters).
  const int64_t lo = s.first_node_id;
  const int64_t hi = lo + s.local_nodes;
  int64_t* counter = s.neigh_counter;
  const int64_t end = int64_t{worker->chunk_start} + worker->chunk_length;
  for (int64_t j = worker->chunk_start; j < end; ++j) {
    const int64_t from = s.link_from[j];
    if (!undirected && from < 0) continue;
    if (from < lo || from >= hi) return kStatusBadArgument;
    if (undirected) {
      const int64_t to = s.link_to[j];
      if (to < lo || to >= hi) return kStatusBadArgument;
      Atomic_AddFetch(&counter[to - lo], 1);
    } else {
      // The to node of a directed link is only ever a neighbour: it still must name a node.
      const int64_t to = s.link_to[j];
      if (to < 0 || to >= app->nodes) return kStatusBadArgument;
    }
    Atomic_AddFetch(&counter[from - lo], 1);
  }
  return kStatusOk;
}
