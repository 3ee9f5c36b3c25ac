// Betweenness and closeness over a source list spread over worker threads:
// each worker takes the next source (or batch of sources) of the list when it
// is ready for one, so that a worker slowed by costlier sources or a busier
// processor takes fewer and all end together; one private state per worker;
// the results added into the caller's arrays at each worker's end, stripe by
// stripe, so that workers that end together add at once.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrBrandesWork;
struct GraphCentrOptions;
struct ThreadSet;

// The same computation as GraphCentr_BetweenClose on T = option 108 workers
// in the thread set's slots 0 to T - 1, with its run lock. *memory receives
// the sum of the workers' memory figures. Returns 0 or a failure code;
// *status is 0, or 7 when the workers were cancelled or the interrupt check
// asks to stop after the wait (the arrays then hold the raw sums of the
// workers that had finished, without normalisation). No worker thread is
// left running.
int32_t GraphCentr_BetweenCloseThreaded(const Graph* graph, const GraphCentrOptions* options,
                                        GraphCentrBrandesWork* work, ThreadSet* threads, double* node_betweenness,
                                        double* link_betweenness, double* closeness, double* in_sum,
                                        double* out_sum, double* largest_distance, int32_t* unreached_as_target,
                                        int32_t* unreached_as_source, int32_t weighted, int32_t source_count,
                                        const int32_t* sources, int32_t* status, int64_t* memory);

// The progress reporter of the wait: at print level 2 and more, with a
// stopwatch, a row of the sources done by all workers.
void GraphCentr_BetweenCloseProgress(void* context, int64_t signalled);
