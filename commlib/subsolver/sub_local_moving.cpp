/*
 * Sweeps the nodes in index order: gather sums the weights towards the neighbouring communities,
 * moveNodeToBestCandidate decides on a move, and the candidates are cleared for the next node. The
 * list lives in the state's neighbour scratch and the slot table in its first node work array,
 * whose former content is lost.
 */
#include "commlib/subsolver/sub_local_moving.h"

#include "commlib/subsolver/sub_adjacency.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/first_phase.h"

namespace {

constexpr double kImprovedModularity = 1e-6;
constexpr int64_t kGuardFactor = 100;

// The candidates of one node: its neighbouring communities in order of first
// appearance with the summed weight towards each, and the weight into its own.
struct Candidates {
  NeighbourCommunity* list;
  int32_t* slot_of;  // -1 for every community outside the list
  int32_t count = 0;
  double inside = 0.0;

  // Resets just the slots in use, so clearing costs the length of the list, not the number of
  // nodes.
  void clear() {
    for (int32_t c = 0; c < count; ++c) slot_of[list[c].community] = -1;
    count = 0;
    inside = 0.0;
  }
};

void gather(const CommApp* app, int32_t node, int32_t members, Candidates* candidates) {
  const int32_t own = app->node_records[node].community;
  const int64_t limit = app->options.size_limit;
  const bool guarded = limit != 0 && app->pass >= 2;
  SubAdjacency_Each(app, node, [&](int32_t neighbour, double weight) {
    const int32_t community = app->node_records[neighbour].community;
    if (community == own) {
      candidates->inside += weight;
      return;
    }
    int32_t slot = candidates->slot_of[community];
    if (slot < 0) {
      // With a size limit of 10, from pass index 2 on, a community that would exceed 1000 members
      // with this node is not listed; its slot stays -1.
      if (guarded && members + int64_t{app->community_records[community].members} > kGuardFactor * limit) return;
      slot = candidates->count++;
      candidates->slot_of[community] = slot;
      candidates->list[slot] = NeighbourCommunity{community, 0, 0.0};
    }
    candidates->list[slot].weight += weight;
  });
}

}  // namespace

void SubSolver_LocalMoving(CommApp* app) {
  app->start_modularity = app->modularity;
  Candidates candidates{static_cast<NeighbourCommunity*>(app->neighbour_scratch), app->node_work[0]};
  for (int32_t c = 0; c < app->nodes; ++c) candidates.slot_of[c] = -1;
  // Without link weight no move can gain.
  const bool can_move = app->total_weight > 0.0;
  double last = -1.0;
  int32_t converged_sweeps = 0;
  for (;;) {
    int64_t moves = 0;
    for (int32_t i = 0; i < app->nodes && can_move; ++i) {
      // After a first converged sweep only nodes alone in their community are tried again.
      if (converged_sweeps > 0 && app->community_records[app->node_records[i].community].members > 1) continue;
      const int32_t members = CommApp_MemberCount(app, i);
      gather(app, i, members, &candidates);
      if (moveNodeToBestCandidate(app, i, members, candidates.count, candidates.list, candidates.inside)) ++moves;
      candidates.clear();
    }
    // The count of converged sweeps is not set back, so the second one ends the loop even if a
    // sweep between them gained.
    if (!LocalMoving_Converged(app->modularity, last, app->options.tolerance, moves)) {
      last = app->modularity;
    } else if (++converged_sweeps > 1) {
      break;
    }
  }
  app->improved = app->modularity > app->start_modularity + kImprovedModularity ? 1 : 0;
}
