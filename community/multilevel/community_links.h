// The links between the communities of a level (option 247): the current
// problem's links between different nodes, whose nodes are the level's
// communities, each once from its lower-numbered end.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// For every node u in ascending order and each of its items (light links
// included) whose far end v is above u, the link {u, v, weight}, read from
// the link page file in file mode. Stores the count and the three arrays of
// the level and adds the count to the solution's total.
// 0, 0x803fc002, 0x803fc003 when the level's count or the total would not
// fit an int32, or a page failure's code.
int32_t CommunityLinks_Write(const CommApp* app, CommSolution* solution, int32_t level);
