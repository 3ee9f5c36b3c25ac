// Local moving: sweeps over the nodes of the current problem, each node
// moving to the neighbouring community with the best modularity gain per unit
// of that community's total degree, until the relative improvement per sweep
// has twice fallen below the tolerance (option 340). Light links are skipped.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// One entry of a node's candidate list: a neighbouring community and the
// summed weight of the node's alive links into it (the neighbour scratch holds
// max degree of them).
struct NeighbourCommunity {
  int32_t community;
  int32_t reserved;
  double weight;
};
static_assert(sizeof(NeighbourCommunity) == 16);

// For node `node` of community X, with member count `members`: the summed
// weight of its alive links into X, and a candidate entry for every other
// community its alive links reach, in order of first appearance (with option
// 240 set and from the third pass on, only communities that would stay within
// 100 x option 240 members). Outside file mode the node's own items are read
// (item_count and the arrays are ignored); in file mode the given items count.
// `slot_of` holds -1 for every community on entry and again on return.
void gatherNeighComms(const CommApp* app, int32_t node, int32_t item_count, const int32_t* neighbours,
                      const double* weights, int32_t members, int32_t* candidate_count, NeighbourCommunity* candidates,
                      double* weight_inside, int32_t* slot_of);

// The best of the node's candidates by gain per unit of its total degree, the
// first of equal ratios winning; when its gain is not 0 the node moves there
// and the community records and Q follow. True when the node moved.
bool moveNodeToBestCandidate(CommApp* app, int32_t node, int32_t members, int32_t count,
                             const NeighbourCommunity* candidates, double inside);

// The stop test after a sweep: the relative gain below the tolerance (or Q and
// the last Q both about 0), no move at all, or a Q that is no finite number
// (no later sweep could measure a gain against it).
bool LocalMoving_Converged(double q, double last, double tolerance, int64_t moves);

// Moves nodes and keeps the community records and Q up to date; sets the
// start modularity and the improved flag (Q raised by more than 1e-6).
// 0, 7 when the interrupt check asked to stop (moves so far kept),
// 0x803fc002 when the stopwatch cannot be had, or a page failure's code.
int32_t firstPhase(CommApp* app);
