/*
 * Wraps a zero-initialised state around a copy of the options, the settings and the tree
 * extension, marks it nested and runs the solve on it.
 */
#include "commlib/subsolver/solve_sub_community.h"

#include "commlib/subsolver/reduce_comm_size.h"

int32_t solveSubCommunity(GraphExtSettings* settings, HostExtension* ferqon, const SubProblem& problem,
                          CommSolution* solution, const CommOptions* options, const SubResult& result) {
  solution->status = 0;
  CommApp app{};
  app.options = *options;
  app.settings = settings;
  app.ferqon = ferqon;
  app.nested = 1;
  return SubSolver_SolveOn(&app, problem, solution, result);
}
