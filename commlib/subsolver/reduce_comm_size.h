// The final numbering of a sub-solve's communities, and the nested solve of
// each community that is still too large.
#pragma once

#include <cstdint>

#include "commlib/subsolver/solve_sub_community.h"
#include "community/state/comm_app.h"

// Reads level 0 of the solution. A community is final when the solve found
// only one, or it has one node, or (no diameter limit) it is within option
// 240: final ones take counter numbers in ascending order and their nodes
// get them; then each other community, in ascending order, is cut out with
// its internal links and solved again on a fresh state (options, settings
// and tree extension of `app`), whose own reduction goes on depth first. The
// solution's level pool is made anew before each nested solve and destroyed
// when a solve found one community. 0, or the first failing status.
int32_t reduceCommSize(const CommApp* app, const SubProblem& problem, CommSolution* solution,
                       const SubResult& result);

// One solve of a sub-problem on a zero-filled state that carries the
// options, settings and tree extension given, the nested flag as given:
// initApp, buildAdjacency, commMainOld_new and, with option 240 or 241 set,
// reduceCommSize. The state's pools are gone on return.
int32_t SubSolver_SolveOn(CommApp* app, const SubProblem& problem, CommSolution* solution, const SubResult& result);
