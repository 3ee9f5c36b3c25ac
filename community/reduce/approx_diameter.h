// The diameter estimate of one community: the graph summary's unweighted
// approximate diameter of the community's links as an undirected graph.
#pragma once

#include <cstdint>

struct GraphExtSettings;

constexpr int32_t kDiameterUnknown = 2147483647;

// Builds the graph (a repeated pair skipped), runs the summary on it with
// only the approximate diameter asked and writes the estimate, truncated, or
// 2147483647 when the summary gives none. 0; 7 when the summary was
// interrupted (no estimate); the code of a failing build or summary step;
// 0x803fc003 for any other summary status.
int32_t computeApproxDiameter(GraphExtSettings* settings, int32_t nodes, int64_t links,
                              const int32_t* from, const int32_t* to, int32_t* diameter);
