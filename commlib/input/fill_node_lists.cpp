#include "commlib/input/fill_node_lists.h"

#include "community/state/comm_app.h"

namespace {

inline void append(CommEngineState& s, int32_t local, int32_t link, double weight, int32_t node) {
  s.neigh_link_ids[s.neigh_list_start[local] + s.neigh_count[local]] = link;
  ++s.neigh_count[local];
  s.node_weight[node] += weight;
}

}  // namespace

int32_t fillNodeLists(CommWorker* worker) {
  CommApp* app = worker->app;
  CommEngineState& s = app->engine_state;
  const int32_t first = s.thread_first_node[worker->index];
  const int32_t last = s.thread_last_node[worker->index];
  if (first > last) return 0;
  const int32_t lo = first + s.first_node_id;
  const int32_t hi = last + s.first_node_id;
  const bool undirected = app->options.graph_type == 0;
  const int32_t end = worker->chunk_start + worker->chunk_length;
  for (int32_t k = worker->chunk_start; k < end; ++k) {
    const int32_t from = s.link_from[k];
    const double weight = s.link_weight[k];
    if (undirected) {
      const int32_t to = s.link_to[k];
      if (from >= lo && from <= hi) append(s, from - s.first_node_id, k, weight, from);
      if (to >= lo && to <= hi) append(s, to - s.first_node_id, k, weight, to);
    } else if (from >= lo && from <= hi) {
      append(s, from - s.first_node_id, k, weight, from);
    }
  }
  return 0;
}
