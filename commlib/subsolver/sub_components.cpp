/*
 * Splits communities into connected parts with a union-find over the nodes. Every internal link
 * joins the sets of its two ends, then each node takes its root as community and the records are
 * rebuilt from that. Communities are rewritten only after all joins, since the joins still compare
 * the old numbers.
 */
#include "commlib/subsolver/sub_components.h"

#include "commlib/subsolver/sub_adjacency.h"
#include "community/multilevel/community_records.h"

namespace {

int32_t root_of(int32_t* parent, int32_t node) {
  int32_t root = node;
  while (parent[root] != root) root = parent[root];
  while (parent[node] != root) {
    const int32_t next = parent[node];
    parent[node] = root;
    node = next;
  }
  return root;
}

void rebuild_records(CommApp* app) {
  const bool with_internal = app->options.size_limit == 0;
  CommunityRecords_Rebuild(app, with_internal);
  if (!with_internal) return;
  for (int32_t i = 0; i < app->nodes; ++i) {
    const int32_t own = app->node_records[i].community;
    SubAdjacency_Each(app, i, [&](int32_t neighbour, double weight) {
      // An internal link is seen from both ends, so its weight is added twice.
      if (app->node_records[neighbour].community == own) app->community_records[own].internal_weight += weight;
    });
  }
  if (app->total_weight > 0.0) app->modularity = CommunityRecords_Modularity(app);
}

}  // namespace

void SubSolver_SplitComponents(CommApp* app) {
  int32_t* parent = app->node_work[0];
  for (int32_t i = 0; i < app->nodes; ++i) parent[i] = i;
  for (int32_t i = 0; i < app->nodes; ++i) {
    const int32_t own = app->node_records[i].community;
    SubAdjacency_Each(app, i, [&](int32_t j, double) {
      // The lower end handles the link; the entry at the other end would join the same sets.
      if (j <= i || app->node_records[j].community != own) return;
      // The root of j's set goes under the root of i's set, which decides the numbers.
      const int32_t root = root_of(parent, i);
      const int32_t other = root_of(parent, j);
      if (other != root) parent[other] = root;
    });
  }
  for (int32_t i = 0; i < app->nodes; ++i) app->node_records[i].community = root_of(parent, i);
  rebuild_records(app);
}
