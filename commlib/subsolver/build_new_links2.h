// The links of a sub-solve's next level: one per pair of communities of the
// current level joined by at least one entry, with the summed weight, paired
// in a balanced tree of "ferqon" and written in the tree's key order with
// the new node numbers. Links inside a community are dropped: their weight
// is the community's internal weight.
#pragma once

#include <cstdint>

#include "community/multilevel/next_level.h"
#include "community/state/comm_app.h"

// Writes the new link count into the record and the links into next's
// from, to and weights, from next's run pool. 0, or 0x803fc002 (pool, tree
// extension, tree or allocation); the call's pool and tree are gone on return.
int32_t buildNewLinks2(const CommApp* current, NextLevelRecord* record, CommApp* next);
