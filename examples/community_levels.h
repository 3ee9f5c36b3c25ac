// Each node's community at a level of a community solution.
#pragma once

#include <cstdint>
#include <vector>

#include "community/comm_solution.h"

// The multi-level algorithm (10) keeps level 0 by node and each later level
// by the communities of the level before, so a node's community at a level
// follows the levels up to it. Label propagation and the oversize
// reduction keep one level by node, and the engine (12) one array by node
// per level. False when the level holds no numbers or a number lies
// outside its level's communities.
bool level_communities(const CommSolution& solution, int32_t algorithm, int32_t level,
                       std::vector<int32_t>* communities);
