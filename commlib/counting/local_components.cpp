/*
 * Joins the same-community nodes of each worker's range by union-find, then lists the links that
 * lead into other workers' ranges. The first pass has to finish on every worker before
 * collectCrossLinks starts on one, because that pass reads component numbers written by other
 * workers. Both passes apply the same tests, so the first pass's count of links to other workers
 * is the number of pairs the second one writes.
 */
#include "commlib/counting/local_components.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/union_find.h"
#include "community/state/comm_app.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// The worker's range of node numbers, inclusive; empty when last < first.
struct NodeRange {
  int32_t first;
  int32_t last;
  bool holds(int32_t v) const { return v >= first && v <= last; }
};

// The stored bounds are relative to the process's first node: with first node 100, bounds 0 and 49
// give the range 100 to 149.
NodeRange range_of(const CommWorker* worker) {
  const CommEngineState& s = worker->app->engine_state;
  return {s.first_node_id + s.thread_first_node[worker->index], s.first_node_id + s.thread_last_node[worker->index]};
}

bool of_this_process(const CommEngineState& s, int32_t u) {
  return u >= s.first_node_id && u - s.first_node_id < s.local_nodes;
}

}  // namespace

int32_t unionLocalComponents(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const NodeRange range = range_of(worker);
  if (range.last < range.first) return kStatusOk;
  // One position more than there are nodes, since nodes take positions from 1 on: range 100 to 149
  // gives 51. Widened first so the arithmetic cannot overflow.
  const int64_t positions = int64_t{range.last} - range.first + 2;
  int32_t* parent = nullptr;
  int32_t* numbers = nullptr;
  if (!pool_array(worker->pool, positions, true, &parent) || !pool_array(worker->pool, positions, false, &numbers)) {
    // Only the second request can have failed when parent is set; the frees at the end are not
    // reached from here.
    if (parent != nullptr) host_pool_free(worker->pool, parent);
    return kStatusOutOfMemory;
  }
  const UnionFind sets(parent);
  worker->links_to_other_communities = 0;
  worker->links_to_other_processes = 0;
  worker->links_to_other_workers = 0;
  forEachNodeRecord(s.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    const int32_t v = record.node;
    for (int32_t e = 0; e < record.count; ++e) {
      const int32_t u = record.neighbours[e];
      // The order matters: an entry lands in exactly one case, and the last two counts cover only
      // links inside a community.
      if (app->labels[u] != app->labels[v]) {
        ++worker->links_to_other_communities;
      } else if (!of_this_process(s, u)) {
        ++worker->links_to_other_processes;
      } else if (range.holds(u)) {
        sets.unite(v - range.first + 1, u - range.first + 1);
      } else {
        ++worker->links_to_other_workers;
      }
    }
  });
  const int32_t count = range.last - range.first + 1;
  worker->component_count = sets.number(numbers, count, [](int32_t) { return false; });
  // Position p goes back to its node: with first node 100, position 1 fills index 100.
  for (int32_t p = 1; p <= count; ++p) s.comp_of_node[range.first + p - 1] = sets.number_of(numbers, p);
  host_pool_free(worker->pool, numbers);
  host_pool_free(worker->pool, parent);
  return kStatusOk;
}

int32_t collectCrossLinks(CommWorker* worker) {
  const CommApp* app = worker->app;
  const CommEngineState& s = app->engine_state;
  const NodeRange range = range_of(worker);
  int64_t slot = worker->pair_start;
  forEachNodeRecord(s.page_lists[worker->index], [&](const AdjacencyRecord& record) {
    const int32_t v = record.node;
    for (int32_t e = 0; e < record.count; ++e) {
      const int32_t u = record.neighbours[e];
      // Skips just what the first pass did not count as a link to another worker. Change both
      // tests together, or a worker writes more pairs than it counted.
      if (app->labels[u] != app->labels[v] || !of_this_process(s, u) || range.holds(u)) continue;
      s.comp_pair_own[slot] = s.comp_of_node[v];
      s.comp_pair_other[slot] = s.comp_of_node[u];
      ++slot;
    }
  });
  return kStatusOk;
}
