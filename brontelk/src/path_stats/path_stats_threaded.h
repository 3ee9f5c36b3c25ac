// The shortest-path statistics spread over worker threads by source node.
#pragma once

#include <cstdint>

struct PathStatsRun;

// Progress reporter of the wait: at the summary's print level 3 and more
// (the context holds it less one) a row with the sources done by all workers.
void GraphSummary_ShortPathProgress(void* context, int64_t signalled);

// Runs every weighting asked for on the given number of workers of the
// results' thread set, merges and stores the figures. Gives 0, 7 when the
// workers were cancelled (figures merged from what they finished), or the
// code of a failure; *memory gets the workers' memory figures. No worker
// thread is left running and nothing it uses is freed before it ends.
int32_t PathStats_RunThreaded(const PathStatsRun& run, int32_t threads, uint64_t* memory);
