// Label propagation (algorithm 11): every node starts with its own label;
// swept in ascending order, each node takes the label with the largest
// summed weight among its alive links' other ends, keeping its own on a tie
// and otherwise drawing among the tied labels with a generator seeded 1234
// in every call, until a sweep changes nothing or option 104 sweeps ran.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Solves the in-memory problem of the run state into one level of the
// solution: node i in the community of its label, communities numbered in
// the key order of the labels in a "ferqon" tree. Loop rows at print level
// above 1 and warning 0x82fff339 at the sweep limit unless nested. Never
// polls the interrupt check. 0, 0x803fc002 (pool, array, "ferqon" or its
// tree), or the code of the light-link removal.
int32_t labelPropagation(CommApp* app, CommSolution* solution);
