// One community solve: a run state for the problem, its node data, the
// chosen algorithm and, with a size or diameter limit, the oversize
// reduction, which solves split communities again through here.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"
#include "community/state/link_page_file.h"

struct GraphExtSettings;
struct HostExtension;

// The reduction's arguments: the run state, the problem's links, the
// top-level numbers of its nodes (null at the top level), the solution, the
// top-level flag and node count, and the final count and community numbers
// shared with nested solves.
using CommReduceFn = int32_t (*)(CommApp* app, int32_t* from, int32_t* to, double* weights, int32_t* top_numbers,
                                 int32_t nodes, int64_t links, CommSolution* solution, int32_t top_level,
                                 int32_t top_nodes, int32_t* final_count, int32_t* final_numbers);
using CommAlgorithmFn = int32_t (*)(CommApp* app, CommSolution* solution);

// What a solve runs once its node data is in place.
struct CommSolveSteps {
  CommAlgorithmFn algorithm;  // by option 105; stores its levels
  CommReduceFn reduce;        // with option 240 or 241 set
};

// The library's own steps.
const CommSolveSteps& CommSolve_LibrarySteps();

// Solves the problem into the solution: 0 or a code; an interruption leaves
// status 7 and 0. The copy of the options sorts its resolutions largest
// first; the caller's record keeps its order. Without links the solution
// gets one level of single-node communities. The link page file, when
// given, holds the links (each at both ends) in place of the arrays. The
// options must have been settled by the local driver.
int32_t commSolve(GraphExtSettings* settings, HostExtension* darse, HostExtension* hobrint, int32_t* from,
                  int32_t* to, double* weights, int32_t* top_numbers, int32_t nodes, int64_t links,
                  CommSolution* solution, const CommOptions* options, LinkPageFile* link_page_file,
                  int32_t max_degree, int32_t nested, int32_t top_nodes, int32_t* final_count,
                  int32_t* final_numbers);

// The same with the given steps.
int32_t commSolveWithSteps(const CommSolveSteps& steps, GraphExtSettings* settings, HostExtension* darse,
                           HostExtension* hobrint, int32_t* from, int32_t* to, double* weights, int32_t* top_numbers,
                           int32_t nodes, int64_t links, CommSolution* solution, const CommOptions* options,
                           LinkPageFile* link_page_file, int32_t max_degree, int32_t nested, int32_t top_nodes,
                           int32_t* final_count, int32_t* final_numbers);
