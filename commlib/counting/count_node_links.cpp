#include "commlib/counting/count_node_links.h"

#include "commlib/base/own_link_ends.h"
#include "commlib/workers/node_chunks.h"
#include "community/state/comm_app.h"
#include "host/status.h"

namespace {

// Every node the links of a chunk name is one of this process's (a directed
// link's to node is only ever a neighbour: it must still name a node).
bool chunk_names_known_nodes(const CommApp* app, NodeChunk chunk, int64_t lo, int64_t hi) {
  const CommEngineState& s = app->engine_state;
  const bool undirected = app->options.graph_type == 0;
  for (int64_t j = chunk.start; j < int64_t{chunk.start} + chunk.length; ++j) {
    const int64_t from = s.link_from[j];
    const int64_t to = s.link_to[j];
    if (undirected) {
      if (from < lo || from >= hi || to < lo || to >= hi) return false;
    } else if (from >= 0 && (from < lo || from >= hi || to < 0 || to >= app->nodes)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t countNodeLinks(CommWorker* worker) {
  CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  // Node v's counter is local node v - first node (a process without nodes has no counters).
  const int64_t lo = s.first_node_id;
  const int64_t hi = lo + s.local_nodes;
  const NodeChunk own = nodeChunk(s.local_nodes, app->thread_count, worker->index);
  int64_t* counter = s.neigh_counter;
  const int32_t* to = app->options.graph_type == 0 ? s.link_to : nullptr;
  // Each worker checks its chunk of links; an end counts only where it falls in the range, checked or not.
  const NodeChunk links = nodeChunk(static_cast<int32_t>(s.input_links), app->thread_count, worker->index);
  if (!chunk_names_known_nodes(app, links, lo, hi)) return kStatusBadArgument;
  forEachOwnLinkEnd(s.link_from, to, 0, s.input_links, lo + own.start, lo + own.start + own.length,
                    [&](int32_t node, int32_t) { ++counter[node - lo]; });
  return kStatusOk;
}
