/*
 * Appends links to the neighbour lists of one worker's nodes and adds up the weights of those
 * nodes. The list starts must be laid out beforehand, and each count doubles as the write position
 * in its list. A worker writes only to nodes of its own range, so disjoint ranges need no locks.
 */
#include "commlib/input/fill_node_lists.h"

#include "commlib/base/own_link_ends.h"
#include "community/state/comm_app.h"

int32_t fillNodeLists(CommWorker* worker) {
  CommApp* app = worker->app;
  CommEngineState& s = app->engine_state;
  const int32_t first_node = s.thread_first_node[worker->index];
  const int32_t last_node = s.thread_last_node[worker->index];
  if (first_node > last_node) return 0;
  const int64_t lo = int64_t{first_node} + s.first_node_id;
  // The upper bound is exclusive: nodes 0 to 9 with a first id of 100 give 100 to 110.
  const int64_t hi = int64_t{last_node} + s.first_node_id + 1;
  const int32_t* to = app->options.graph_type == 0 ? s.link_to : nullptr;
  const int64_t end = int64_t{worker->chunk_start} + worker->chunk_length;
  // Locals, not the state's fields: the stores below could otherwise alias them and force a reload per entry.
  const int32_t first_id = s.first_node_id;
  const int64_t* starts = s.neigh_list_start;
  const double* weight = s.link_weight;
  const double unit = s.link_weight_unit;
  int32_t* ids = s.neigh_link_ids;
  int32_t* counts = s.neigh_count;
  double* node_weight = s.node_weight;
  const auto fill = [&](auto weight_of) {
    forEachOwnLinkEnd(s.link_from, to, worker->chunk_start, end, lo, hi, [&](int32_t node, int32_t link) {
      const int32_t local = node - first_id;
      // With a start of 10 and a count of 2, the link goes to entry 12 and the count becomes 3.
      // Lists are indexed by local node, but the weights by the full node number.
      ids[starts[local] + counts[local]++] = link;
      node_weight[node] += weight_of(link);
    });
  };
  if (weight != nullptr)
    fill([weight, unit](int32_t link) { return weight[link] / unit; });
  else
    fill([](int32_t) { return 1.0; });
  return 0;
}
