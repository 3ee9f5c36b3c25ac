// Page rank by power iteration over link columns.
#pragma once

#include <cstdint>

struct GraphExtSettings;

// The page rank of n nodes into rank[0 .. n-1] from m links (from[k], to[k],
// weight weights[k], or 1.0 each when weights is null); on graph type 0
// every link carries rank both ways, on the other types from → to only.
// Each step spreads the rank of every node over its links in proportion to
// their weights, spreads the rank of the nodes without outgoing weight and
// the teleport share 1 - damping evenly, and the steps end once the L1
// change of a step is at most the tolerance. The working data lives in a
// private pool "computeQ"; the settings give the debug lines (debug level 3
// every step, 2 every tenth) and the interrupt check, polled every step.
// 0; 7 when interrupted; 0x82fff283 (reported) when the steps reach their
// cap first; 0x803fc002 without memory; 0x803fc003 for missing arrays,
// negative counts or a node index outside 0 to n-1. On 7 and 0x82fff283
// rank holds the last step.
int32_t GraphCentr_PageRankIterate(const GraphExtSettings* settings, int32_t debugLevel, const int32_t* from,
                                   const int32_t* to, const double* weights, int32_t n, int64_t m,
                                   int32_t graphType, double damping, double tolerance, double* rank);

// The most steps a run may make: twice the number within which the
// tolerance must be met when each step shrinks the change by the damping
// factor (0 <= damping < 1 and non-negative weights), at least 1000;
// 10000 when no such bound exists.
int32_t PageRank_StepCap(double damping, double tolerance);
