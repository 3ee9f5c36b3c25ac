// The workers' community-link trees for one step: a tree-node pool per
// worker and the run's tree their roots hang under, made at the start of a
// step and gone at its end, so no later step finds a destroyed pool.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// A tree-node pool per worker and the run's tree: 0 or 0x803fc002.
int32_t CommLinkTrees_Begin(CommApp* app);
// The entries of every worker's tree; past int32 they cannot be listed.
int64_t CommLinkTrees_Entries(const CommApp* app);
// Every worker's tree in order, each in key order, into the three arrays.
void CommLinkTrees_Copy(const CommApp* app, int32_t* from, int32_t* to, double* weights);
// The roots go under the tree's lock before the tree; then the workers' pools.
void CommLinkTrees_End(CommApp* app);
