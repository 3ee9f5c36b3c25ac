// The client side of a grid run: the options and the job description go to
// the general, then the general's messages and levels come back until its
// end marker.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/job_descriptor.h"
#include "host/client_channel.h"

// Bounds of what the client keeps of one message.
constexpr int32_t kClientTextUnits = 1024;
constexpr int32_t kClientValues = 100;

// 0 once the end marker came (the caller reads the status from the
// solution); 0x803fc003 for a missing argument, a number of resolutions
// outside 1 to 20 or a malformed message; 0x803fc002 when a level cannot be
// stored; the channel's code when a receive fails. The levels that arrived
// stay; a run that ends with a code other than 0 leaves status -2.
int32_t commClientRun(CommEngineInterface* record, HostClientChannel* channel, const CommOptions* options,
                      const JobDescriptor* job, CommSolution* solution, void** table_out);
