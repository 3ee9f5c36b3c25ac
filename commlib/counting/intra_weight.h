// Command 8: the weight of the adjacency entries inside communities, summed
// by every worker over its pages into its intra weight, which the poster
// zeroes first. An undirected link inside a community counts at both ends; a
// self-link once per entry.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Always 0.
int32_t sumIntraWeight(CommWorker* worker);
