// The checks that reach runs by group make on the host's link table, labels,
// build options and source nodes before any array is indexed.
#pragma once

#include <cstdint>

struct GraphBuildOptions;
struct GraphExtSettings;
struct GraphLinkTable;
struct GraphReachOptions;
struct GraphReachWork;

struct ReachGroupInputs {
  const GraphLinkTable* table;
  const GraphBuildOptions* build;
  const GraphReachOptions* options;
  const int32_t* labels;
  int32_t node_count;    // sources or pairs
  const int32_t* nodes;  // checked only when check_nodes is 1
  int32_t check_nodes;
  int32_t check_hop_limit;
  const char16_t* operation;  // named by the Init message
};

// In order: arguments, the reach request of the build options (message
// 0x82fff0cc), the split (0x82fff191), node weights (0x82fff0fc / 0x82fff101),
// labels from 0 to below GroupLabels_MostGroups (0x803fc003 at level 4), source nodes in
// 0 to n - 1 (0x82fff0d5). True when the run may go on; otherwise the work
// status is set (-2, -8 or -9) and *run_status holds what the run returns (0,
// or 0x803fc003 for arguments, which send no message, and labels).
bool ReachGroups_Check(GraphExtSettings* settings, const ReachGroupInputs& in, GraphReachWork* work,
                       int32_t* run_status);
