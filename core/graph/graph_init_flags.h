// Init flags: graph attributes whose presence records that a graph was built
// for an analysis; each analysis tests its flag before it runs.
#pragma once

#include <cstdint>

struct Graph;
struct GraphBuildOptions;

constexpr int32_t GraphConComp_Init = 201;
constexpr int32_t GraphSConComp_Init = 202;
constexpr int32_t GraphBiConComp_Init = 203;
constexpr int32_t GraphBFS_Init = 204;
constexpr int32_t GraphDFS_Init = 205;
constexpr int32_t GraphUDFS_Init = 206;
constexpr int32_t GraphCentr_Init = 207;
constexpr int32_t GraphShortPath_DijkInit = 208;
constexpr int32_t GraphReach_Init = 209;
constexpr int32_t GraphSummary_Init = 210;
constexpr int32_t GraphTraverse_Init = 211;

// Declares, in the graph's three layouts while they are still pending, the
// Init flags and work attributes the options' analysis requests need. The
// type is the options' code 3. 0x803fc003 for null arguments; otherwise the
// status of the first declaration that fails (0x803fc002).
int32_t Graph_DeclareInits(Graph* graph, const GraphBuildOptions* options);
