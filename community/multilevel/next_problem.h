// The aggregated problem of the next level as every second phase fills it:
// a fresh state, the aggregated member counts and self weights, each new
// node taking its community's figures, and what carries over from the
// current level.
#pragma once

#include <cstdint>

#include "community/multilevel/next_level.h"
#include "community/state/comm_app.h"

// Frees what `next` still holds and empties it, with the node count and the settings record.
void NextProblem_Start(const CommApp* current, int32_t nodes, CommApp* next);
// The per-node member counts and self weights from next's run pool; false when out of memory.
bool NextProblem_AllocateAggregates(CommApp* next);
// Each new node's weighted degree, member count and self weight: its
// community's total degree, member count and internal weight.
void NextProblem_TakeCommunities(const CommApp* current, const NextLevelRecord* record, CommApp* next);
// Total weight, modularity, pass, flags, resolution, extensions, settings and options.
void NextProblem_CarryOver(const CommApp* current, CommApp* next);
