// The modularity at resolution 1 of the labels of a label-propagation run.
#pragma once

#include <cstdint>

#include "community/labelprop/label_graph.h"
#include "community/state/comm_app.h"

// One record per label value in a pool of its own: each node adds its
// weighted degree to its label's total and its self weight, plus the weight
// of each alive link to a node of the same label, to its label's internal
// weight; Q = sum of (internal - total^2 / M) over M, 0 unless M > 0.
// 0, or 0x803fc002 with q unchanged.
int32_t computeQ2(const CommApp* app, const LabelGraph& graph, const int32_t* labels, double* q);
