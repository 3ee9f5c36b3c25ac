// The multi-level sub-solver: partitions one sub-network (the internal links
// of a community, its nodes numbered from 0) by multi-level modularity
// optimisation in memory, then solves again, depth first, every resulting
// community that still exceeds the size limit, until each piece is within it
// or cannot be split. Each final piece takes the next number of the caller's
// counter; every node's piece number goes to the caller's node-to-community
// array at the node's global index. Runs on the calling thread; no coded
// message, no interrupt poll.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/comm_solution.h"

struct GraphExtSettings;
struct HostExtension;

// One sub-problem: local links (weights null: every link 1.0) and each local
// node's number in the caller's numbering.
struct SubProblem {
  const int32_t* from;
  const int32_t* to;
  const double* weights;
  const int32_t* global_index;
  int32_t nodes;
  int64_t links;
};

// Where the final pieces go.
struct SubResult {
  int32_t* counter;           // the next piece number, advanced per piece
  int32_t* node_to_community; // written only at the sub-problem's global indexes
};

// Sets the solution's status to 0 and solves with a copy of the options
// (reads 100, 101, 104, 240, 241, 248, 340 and 400); the solution's level
// pool must exist and holds the last solve's level afterwards (none when the
// last solve found a single community). 0, 0x803fc002 (with the failure text
// of the step through the settings' handler), or 0x803fc003 for a pass limit below 1.
int32_t solveSubCommunity(GraphExtSettings* settings, HostExtension* ferqon, const SubProblem& problem,
                          CommSolution* solution, const CommOptions* options, const SubResult& result);
