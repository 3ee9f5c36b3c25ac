// The links between the communities of the run's level: for every pair of
// different communities that a link joins, the summed weight of those links
// (on undirected input each pair once, the smaller community first; on
// directed input each direction its own pair), on one machine in the unit of
// the host's table (the pages hold the weights in the run's unit; a grid
// captain's sums stay in its rows' unit). The workers sum the pairs of
// their hash partitions into trees of their own; the list follows the
// workers' order, each worker's pairs in key order.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Fills the solution's community-link word and one-entry slot arrays (from
// its level-array pool) with the list. 0; 7 interrupted; 0x803fc002 when a
// pool, the tree or a block cannot be had or the list would pass the int32
// count of the solution; else the first failing worker's answer. The trees,
// their pools and the step's pool go on every path.
int32_t buildCommLinkTrees(CommApp* app, CommSolution* solution);
