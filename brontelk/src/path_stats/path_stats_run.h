// The shared context of one call of the shortest-path statistics, handed to
// its serial and threaded paths.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct Graph;
struct GraphExtSettings;
struct GraphShortPathState;
struct GraphSummaryOptions;
struct GraphSummaryResults;
class PathAdjacencies;
struct Stopwatch;

// Print level from which the statistics report their own progress.
constexpr int32_t kPathStatsProgressLevel = 3;

struct PathStatsRun {
  const Graph* graph;
  int32_t node_count;
  int32_t graph_type;
  GraphExtSettings* settings;  // the graph's: messages, searches, run-time blocks
  GraphShortPathState* state;  // the caller's, for the calling thread
  const PathAdjacencies* adjacencies;  // built once per call, read by every thread
  GraphSummaryResults* results;
  const GraphSummaryOptions* options;
  Stopwatch* stopwatch;  // this call's, or null
  bool exclude_self;     // option 107
};

// Sends the two progress-table headers at print level 3 and more.
void PathStats_SendHeaders(const PathStatsRun& run);
