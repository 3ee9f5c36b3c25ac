// The alive adjacency of a label-propagation problem as flat arrays, built
// once per call: each node's far ends and link weights in adjacency order,
// so that a sweep reads them in sequence instead of through the link arrays.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct HostPool;

struct LabelGraph {
  int64_t* offsets = nullptr;     // nodes + 1; node i's entries are [offsets[i], offsets[i + 1])
  int32_t* neighbours = nullptr;  // far end of each alive link at the node
  double* weights = nullptr;      // its weight; null when every link weighs 1.0
};

// From the node items and the link-alive bitmap, in the pool. False without memory.
bool LabelGraph_Build(const CommApp* app, HostPool* pool, LabelGraph* graph);
