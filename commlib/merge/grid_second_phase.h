// The second phase on the grid: every captain lists the links from its nodes
// of small communities to other communities, each (from, to) pair once with
// its summed weight and the number of adjacency entries summed; the general
// gathers them, sums a pair that several captains sent, builds the graph of
// small communities and merges them as one machine does; the new count and
// labels then go to every captain.
//
// Every process first says whether it has its arrays, the general then
// tells the captains whether the links follow (it may lack room for them),
// and a failure of the merge travels as a community count of -1: a process
// short of memory stops every process alike, none is left waiting.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/state/comm_app.h"

// What the general told the captains once it had their link counts.
enum class LinksVerdict : int32_t { untold = -2, failed = -1, nothing = 0, gathered = 1 };

// Captain: 0; 0x803fc002 when it or another process lacked memory (the
// verdict says the links did not follow); the binding's code, the verdict
// then untold (out of step with the others).
int32_t captainGetCommLinks(CommApp* app, LinksVerdict* verdict);
// General: 0; 0x803fc002; the merge's status; 0x803fc003 for a negative
// count or a link naming no community. The verdict stays untold when a call
// of the binding failed (the driver then ends the grid).
int32_t generalGetCommLinks(CommApp* app, int32_t role, CommEngineInterface* record, LinksVerdict* verdict);

// Both roles, in place of the single machine's second phase: the above, then
// the general's community count and labels on every process. 0, or a failure
// status on every process that the failure reached (the driver ends the grid).
int32_t gridSecondPhase(CommApp* app);
