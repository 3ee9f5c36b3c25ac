// Label propagation of one resolution level: loops of the label update
// (command 7), the gathering of the new labels, the recount of the nodes per
// label (commands 9 and 10) and the reset of the counters (command 11), each
// phase ending when every worker answered, until a stop test holds. Progress
// and the phases' times are reported by the deciding role.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Starts from the caller's labels, sizes and node states. 0 when a test
// stopped the level (labels, sizes and the second-phase flag set, counters
// 0); 7 when the interrupt check asked to stop; else the first failing
// worker's answer. A failure leaves the labels of the last gathering.
int32_t lpIterate(HostPool* pool, CommApp* app);
