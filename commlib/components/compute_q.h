// The community sizes, the largest community and the modularity of the
// current labelling, always at resolution 1: Q = (S - sum over communities of
// A^2 / M) / M, where S sums the adjacency entries inside communities (an
// undirected link inside one counts at both ends), A is a community's summed
// node strength and M the total weight. On directed input the adjacency
// holds out-links only, and so do S and A.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Values of |Q| below this are stored as 0.
constexpr double kModularityFloor = 1e-6;

// Labels run from 0 to the community count - 1. 0; 7 interrupted
// (modularity unchanged); the first failing worker's answer; 0x803fc002
// without scratch (the sizes already recounted). Adds its time to the
// modularity task; at debug level above 0 prints the time and the count.
int32_t computeQ(CommApp* app, int32_t role, HostPool* pool);
