// The oversize reduction: after a solve with a size or diameter limit, every
// community of level 0 within the limits becomes final; each other one is
// cut out and solved again as a problem of its own, whose own reduction
// continues on its parts, until every node has a final community. The top
// level then stores one level: every node's final community, at the
// resolution level 0 was solved at.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Takes the problem as the solve received it (the run state's counts, file
// mode and link page file; the links given, or at the top level in file
// mode the pages). top_numbers maps the problem's nodes to the top level
// (null there); final numbers are handed out from *final_count into
// final_numbers, shared with the nested solves. 0, or 0x803fc002 ("gulbo",
// its table, the pool, a work array), or the code of a page, an estimate or
// a nested solve; an interruption leaves status 7 and 0. When a nested solve
// fails or is interrupted the top level keeps no level.
int32_t reduceCommSize(CommApp* app, int32_t* from, int32_t* to, double* weights, int32_t* top_numbers,
                       int32_t nodes, int64_t links, CommSolution* solution, int32_t top_level, int32_t top_nodes,
                       int32_t* final_count, int32_t* final_numbers);
