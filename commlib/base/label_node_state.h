// Each local node's own generator and the label it chose in the current loop
// of label propagation; made afresh for every level.
#pragma once

#include <cstddef>
#include <cstdint>

struct LabelNodeState {
  int64_t generator;  // Random_Next's state: the node's ties and keep draws
  int32_t new_label;
};
static_assert(offsetof(LabelNodeState, generator) == 0);
static_assert(offsetof(LabelNodeState, new_label) == 8);
static_assert(sizeof(LabelNodeState) == 16);
