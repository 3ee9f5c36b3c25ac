// The start of every engine run: the run state's journal, options and job
// copies, role, ranks, thread count and settings, the refusal of option
// combinations the engine does not support, and the three host extensions
// the engine's steps use.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/state/comm_app.h"

// Refusals that end a run with status -2 and code 0.
constexpr int32_t kSetupGridUndirected = 6;
constexpr int32_t kSetupLinksOneLevel = 7;
constexpr int32_t kSetupOverlapOneLevel = 8;
// The general could not read the options or the job from the client.
constexpr int32_t kSetupNoClientRecord = 1;

// In the grid roles the general reads the options and the job from the
// client and broadcasts both; the label width is written, the settings cleared.
// 0; 6, 7 or 8 for a refused combination; 1 when the general cannot read
// from the client (the binding's abort is asked); a broadcast's code; 0x803fc003 for a number of
// resolutions outside 1 to 20; 0x803fc002 when an extension is missing (those
// loaded stay in the run state for the driver to release). The run state is
// zero-filled by the caller; a null job leaves the job copy zero.
int32_t initRunState(CommEngineInterface* record, CommApp* app, const CommOptions* options, const JobDescriptor* job,
                     int32_t role, int32_t general_rank, int32_t own_rank, int32_t default_threads);

// Releases the extensions the set-up loaded and clears their handles.
void releaseRunExtensions(CommApp* app);
