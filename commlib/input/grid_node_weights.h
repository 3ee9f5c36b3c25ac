// After the captains built their lists and pages: every process learns every
// node's weight, the general the captains' list entries, the total weight
// and the longest list, and the general sends the input's notes.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/input/phase_lines.h"
#include "community/state/comm_app.h"

// 0, 0x803fc002 memory, or a failed collective's code.
int32_t shareGridNodeWeights(CommEngineInterface* record, CommApp* app, HostPool* work_pool, PhaseLines& lines);

// The general's notes on the input (print level above 0).
void postGridInputNotes(CommEngineInterface* record, const CommApp* app);
