// The statistics of one weighting on the calling thread, source after source.
#pragma once

#include <cstdint>

#include "brontelk/src/path_stats/path_stats_tally.h"

struct PathSearcher;
struct PathStatsRun;

// Gives 0 with the figures stored, 7 when the interrupt check asked to stop
// (the figures as far as they got, the path sum in place of the average), or
// the code of a failed search.
int32_t PathStats_RunSerial(const PathStatsRun& run, PathSearcher* searcher, PathWeighting weighting);
