// The start and end of one resolution level of label propagation: every node
// its own label, every label size 1, and every local node a generator of its
// own, the successive outputs of Random_Next from the run's base state (the
// same for every level, so levels differ only in their resolution).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// The node states from the pool (0x803fc002 when refused), labels and sizes;
// the node workers of a working role set them (command 32), so the status of
// their step may also come back (7 when the interrupt check stops it).
int32_t startLabelLevel(CommApp* app, HostPool* pool);
// Command 32: the labels, sizes and generators of the worker's node chunks.
int32_t startLevelLabels(CommWorker* worker);
// Frees the node states.
void endLabelLevel(CommApp* app, HostPool* pool);
