// The node records of a run state from the problem's links.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// In memory: item lists, weighted degrees and the total weight from the link
// arrays (weights null: 1.0 each), the interrupt check polled before links
// 0, 10000, ... . In file mode: weighted degrees and the total weight from
// the pages, each link taken at its lower end, the check polled before pages
// 100, 200, ... . Then the neighbour scratch for the maximum degree.
// 0, 7 when the check asked to stop, 0x803fc002, or the code of a page call.
int32_t populateNodeData(CommApp* app, int64_t links, const int32_t* from, const int32_t* to, const double* weights);
