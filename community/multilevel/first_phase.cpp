/*
 * Moves nodes between communities in repeated sweeps until two sweeps have counted as converged.
 * For each node gatherNeighComms sums its link weights per neighbouring community, and
 * moveNodeToBestCandidate picks one and updates both records at once, so later nodes in the same
 * sweep see the move. node_work[0] maps a community to its candidate slot and must be -1
 * everywhere between nodes: firstPhase fills it and gatherNeighComms restores it.
 */
#include "community/multilevel/first_phase.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "community/comm_messages.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/problem_items.h"
#include "community/state/link_bits.h"
#include "core/threads/stopwatch.h"

namespace {

constexpr double kConvergedModularity = 1e-6;

struct StopwatchFree {
  void operator()(Stopwatch* stopwatch) const { Stopwatch_Free(stopwatch); }
};
using StopwatchHolder = std::unique_ptr<Stopwatch, StopwatchFree>;

// Adds one alive item towards `neighbour` to the candidates or to the weight inside.
struct Gathering {
  const CommApp* app;
  int32_t own;
  bool guarded;
  int64_t member_room;  // with the guard, a candidate's members may reach this
  int32_t* slot_of;
  NeighbourCommunity* candidates;
  int32_t count = 0;
  double inside = 0.0;

  void add(int32_t neighbour, double weight) {
    const int32_t community = app->node_records[neighbour].community;
    if (community == own) {
      // Links into the node's own community take no slot; their sum is the weight lost by leaving.
      inside += weight;
      return;
    }
    int32_t slot = slot_of[community];
    if (slot < 0) {
      // A refused community gets no slot, so its further links run into the same test and are
      // refused too. Its record does not change while one node is gathered, so the answer stays
      // the same.
      if (guarded && app->community_records[community].members > member_room) return;
      slot = count++;
      slot_of[community] = slot;
      candidates[slot] = NeighbourCommunity{community, 0, 0.0};
    }
    candidates[slot].weight += weight;
  }
};

// One sweep over the nodes; after a converged sweep only nodes of communities
// of at most one member are considered. Counts the moves.
int32_t sweep(CommApp* app, bool converged_once, int64_t* moves) {
  auto* candidates = static_cast<NeighbourCommunity*>(app->neighbour_scratch);
  const bool can_move = app->total_weight > 0.0;
  return ProblemItems_Walk(app, true, [&](int32_t node, const auto& items) {
    const int32_t own = app->node_records[node].community;
    // Members count input nodes, so an aggregated node that stands for several is skipped here
    // even when it is alone in its community.
    if (!can_move || (converged_once && app->community_records[own].members > 1)) return kStatusOk;
    const int32_t members = CommApp_MemberCount(app, node);
    int32_t count = 0;
    double inside = 0.0;
    // Page items are packed into plain arrays with the dead links left out, because
    // gatherNeighComms does not test the alive bits of what it is handed. In memory it reads and
    // tests the node's items itself.
    if constexpr (std::is_same_v<std::decay_t<decltype(items)>, PageNodeItems>) {
      int32_t alive = 0;
      for (int32_t k = 0; k < items.size(); ++k) {
        if (!LinkBits_Test(app->link_alive, items.bit(k))) continue;
        app->neighbour_ints[alive] = items.neighbour(k);
        app->neighbour_doubles[alive] = items.weight(k);
        ++alive;
      }
      gatherNeighComms(app, node, alive, app->neighbour_ints, app->neighbour_doubles, members, &count, candidates,
                       &inside, app->node_work[0]);
    } else {
      gatherNeighComms(app, node, 0, nullptr, nullptr, members, &count, candidates, &inside, app->node_work[0]);
    }
    if (moveNodeToBestCandidate(app, node, members, count, candidates, inside)) ++*moves;
    return kStatusOk;
  });
}

}  // namespace

// Chooses by gain per total degree of the target, not by gain. Take g = 1, m = 60, a node with d =
// 6 and inside = 1, and its community of several members with total 16: removal is 10 * 6 / 60 - 1
// = 0. A candidate with weight 2 and total 10 gains 2 - 1 = 1, ratio 0.1; one with weight 3 and
// total 18 gains 1.2, ratio 0.067. The first wins, and modularity rises by 2 * 1 / 60.
bool moveNodeToBestCandidate(CommApp* app, int32_t node, int32_t members, int32_t count, const NeighbourCommunity* candidates,
               double inside) {
  const double g = app->options.resolutions[app->resolution_index];
  const double m = app->total_weight;
  CommNodeRecord& record = app->node_records[node];
  const double d = record.weighted_degree;
  CommCommunityRecord& own = app->community_records[record.community];
  const double removal = own.members == 1 ? 0.0 : (own.total_degree - d) * g * d / m - inside;
  double best_ratio = 0.0;
  double best_gain = 0.0;
  int32_t best = -1;
  for (int32_t c = 0; c < count; ++c) {
    const double total = app->community_records[candidates[c].community].total_degree;
    // Keeps the ratio below from dividing by zero.
    if (total == 0.0) continue;
    const double gain = removal + candidates[c].weight - d * g * total / m;
    const double ratio = gain / total;
    // Starting from 0 with a strict comparison means a target needs a positive ratio, and the
    // earliest candidate wins a tie.
    if (ratio > best_ratio) {
      best_ratio = ratio;
      best_gain = gain;
      best = c;
    }
  }
  if (best < 0 || best_gain == 0.0) return false;
  const double self = CommApp_SelfWeight(app, node);
  own.total_degree -= d;
  // Links inside count at both ends: self weight 4 and inside 1 take 6 out of the old community.
  own.internal_weight -= self + 2.0 * inside;
  own.members -= members;
  // own was bound to the old community's record on entry, so changing the number here does not
  // redirect it; target must be looked up afterwards.
  record.community = candidates[best].community;
  CommCommunityRecord& target = app->community_records[record.community];
  target.total_degree += d;
  target.internal_weight += self + 2.0 * candidates[best].weight;
  target.members += members;
  app->modularity += 2.0 * best_gain / m;
  return true;
}

bool LocalMoving_Converged(double q, double last, double tolerance, int64_t moves) {
  if (moves == 0) return true;  // nothing can change any more, whatever the tolerance
  if (!std::isfinite(q)) return true;
  // The change is relative: from 0.4 to 0.4002 it is about 0.0005, converged at a tolerance of
  // 0.001. A drop in modularity is negative and so converges under any positive tolerance.
  if (std::fabs(q) > kConvergedModularity) return (q - last) / std::fabs(q) < tolerance;
  // Near zero a relative change means little, so both values have to be below 1e-6.
  return std::fabs(q) < kConvergedModularity && std::fabs(last) < kConvergedModularity;
}

void gatherNeighComms(const CommApp* app, int32_t node, int32_t item_count, const int32_t* neighbours,
                      const double* weights, int32_t members, int32_t* candidate_count, NeighbourCommunity* candidates,
                      double* weight_inside, int32_t* slot_of) {
  const int32_t limit = app->options.size_limit;
  const bool guarded = limit != 0 && app->pass >= 2;
  // Room is what the target may hold before the node joins: with limit 2 and a node of 30 members
  // it is 170, so the community ends with at most 200. The guard starts at the third pass, since
  // pass counts from 0.
  Gathering gathering{app, app->node_records[node].community, guarded, 100 * static_cast<int64_t>(limit) - members,
                      slot_of, candidates};
  if (app->file_mode != 0) {
    for (int32_t k = 0; k < item_count; ++k) gathering.add(neighbours[k], weights[k]);
  } else {
    const CommNodeRecord& record = app->node_records[node];
    const MemoryNodeItems items{record.items, record.item_count, app->from, app->to, app->weights};
    for (int32_t k = 0; k < items.size(); ++k)
      if (LinkBits_Test(app->link_alive, items.bit(k))) gathering.add(items.neighbour(k), items.weight(k));
  }
  // Resets just the slots this node used; a slot left behind would send the next node's weight to
  // a wrong candidate.
  for (int32_t c = 0; c < gathering.count; ++c) slot_of[candidates[c].community] = -1;
  *candidate_count = gathering.count;
  *weight_inside = gathering.inside;
}

int32_t firstPhase(CommApp* app) {
  StopwatchHolder stopwatch;
  GraphExtSettings* settings = app->settings;
  if (settings->timer_service != nullptr) {
    int32_t code = kStatusOk;
    stopwatch.reset(Stopwatch_Create(settings, &code));
    if (!stopwatch) return code;
    Stopwatch_Start(stopwatch.get());
  }
  app->start_modularity = app->modularity;
  // The input problem of a top-level run counts its links at both ends.
  const int64_t links = app->file_mode != 0 ? app->links / 2 : app->links;
  Multilevel_Note(app, kLevelNote, kMessageFirstPhaseStart, int64_t{app->nodes}, links, app->total_weight);
  Multilevel_Note(app, kLevelTableHeader, kMessageFirstPhaseHeader);
  // Refilled on each call because findConnectComponents uses the same array for its parents.
  for (int32_t c = 0; c < app->nodes; ++c) app->node_work[0][c] = -1;

  // Lies far from any value near zero, so a first sweep that moves nodes but stays near zero is
  // not taken for converged.
  double last = -1.0;
  int32_t converged_sweeps = 0;
  double cpu = 0.0;
  double real = 0.0;
  for (int64_t sweeps = 1;; ++sweeps) {
    int64_t moves = 0;
    const int32_t code = sweep(app, converged_sweeps > 0, &moves);
    if (code != kStatusOk) return code;
    if (stopwatch && app->options.print_level > 1 && app->nested == 0) {
      cpu += Stopwatch_CpuSeconds(stopwatch.get());
      real += Stopwatch_RealSeconds(stopwatch.get());
      Multilevel_Note(app, kLevelTableRow, kMessageFirstPhaseSweep, sweeps, app->modularity, cpu, real);
      Stopwatch_Start(stopwatch.get());
    }
    // The first converged sweep narrows later ones to communities of at most one member, and the
    // second ends the loop. The count is not reset by a sweep that improves in between, and last
    // keeps the value of the latest sweep that had not converged.
    if (!LocalMoving_Converged(app->modularity, last, app->options.tolerance, moves)) {
      last = app->modularity;
    } else if (++converged_sweeps > 1) {
      break;
    }
  }
  // commMain ends the resolution's passes when this is 0, so gains of 1e-6 or less over the whole
  // phase do not start another pass.
  app->improved = app->modularity > app->start_modularity + kConvergedModularity ? 1 : 0;
  return kStatusOk;
}
