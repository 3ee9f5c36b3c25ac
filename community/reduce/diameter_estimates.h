// Diameter estimates of the communities of a level for the oversize
// reduction: communities within the limit by size need none, those of 1000
// nodes or more count as beyond it unmeasured, the rest are measured on the
// graph of their inside links.
#pragma once

#include <cstdint>

#include "community/reduce/community_link_runs.h"
#include "community/reduce/local_numbering.h"
#include "community/reduce/run_lists.h"

struct CommApp;
struct HostPool;

// The level's communities: per node, per community, and how many.
struct LevelCommunities {
  const int32_t* of_node;
  const int32_t* sizes;
  int32_t count;
};

// Whether an estimate was measured rather than set from the size.
bool DiameterEstimate_IsMeasured(int32_t size, int32_t limit);

// Writes estimates[k] for every community: the limit for size <= limit,
// limit + 1 (2147483647 at most) for 1000 nodes or more, else the estimate
// of its inside links (0 when it has none). 0, 7 when interrupted inside an
// estimate, 0x803fc002, or a failing estimate's code.
int32_t DiameterEstimates_Compute(const CommApp* app, const ProblemLinks& links, const LevelCommunities& level,
                                  int32_t limit, HostPool* pool, CommunityLinkRuns* runs, LocalNumbering* numbering,
                                  int32_t* local_of, int32_t* estimates);
