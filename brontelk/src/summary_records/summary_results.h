// Result records of summary runs. The host reads the counts block, the group
// entries and the per-node arrays in place, so every layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct GraphSummaryOptions;
struct Stopwatch;
struct ThreadSet;

// The stored pattern of a missing (infinite) distance figure.
constexpr uint64_t kSummaryMissingBits = 0xFFFFD10000000000ull;

struct GraphSummaryCounts {
  int32_t group;  // 0 for a single run, else the group label
  int32_t biconnected_components;
  int32_t articulation_points;
  int32_t reserved0;
  int64_t links;
  int32_t nodes;
  int32_t components;  // strongly connected on directed graphs
  double links_per_node;
  double density;
  double diameter_weighted;
  double diameter_unweighted;
  int32_t finite_pairs;
  int32_t reserved1;
  double average_path_weighted;
  double average_path_unweighted;
  double approx_diameter_weighted;
  double approx_diameter_unweighted;
};
static_assert(offsetof(GraphSummaryCounts, group) == 0);
static_assert(offsetof(GraphSummaryCounts, biconnected_components) == 4);
static_assert(offsetof(GraphSummaryCounts, articulation_points) == 8);
static_assert(offsetof(GraphSummaryCounts, reserved0) == 12);
static_assert(offsetof(GraphSummaryCounts, links) == 16);
static_assert(offsetof(GraphSummaryCounts, nodes) == 24);
static_assert(offsetof(GraphSummaryCounts, components) == 28);
static_assert(offsetof(GraphSummaryCounts, links_per_node) == 32);
static_assert(offsetof(GraphSummaryCounts, density) == 40);
static_assert(offsetof(GraphSummaryCounts, diameter_weighted) == 48);
static_assert(offsetof(GraphSummaryCounts, diameter_unweighted) == 56);
static_assert(offsetof(GraphSummaryCounts, finite_pairs) == 64);
static_assert(offsetof(GraphSummaryCounts, reserved1) == 68);
static_assert(offsetof(GraphSummaryCounts, average_path_weighted) == 72);
static_assert(offsetof(GraphSummaryCounts, average_path_unweighted) == 80);
static_assert(offsetof(GraphSummaryCounts, approx_diameter_weighted) == 88);
static_assert(offsetof(GraphSummaryCounts, approx_diameter_unweighted) == 96);
static_assert(sizeof(GraphSummaryCounts) == 104);

// Per-node arrays, indexed by node number in the caller's graph; absent ones are null.
struct GraphSummaryNodeArrays {
  double* link_weight_sums;              // option 160
  double* eccentricity_weighted;         // 160 with 162 at 1 or 3
  double* eccentricity_unweighted;       // 160 with 162 at 2 or 3
  double* in_eccentricity_weighted;      // as above, directed graphs only
  double* in_eccentricity_unweighted;
  double* approx_distances;              // option 163: work array
  int32_t* approx_visited;               // option 163: visited flags
};
static_assert(sizeof(GraphSummaryNodeArrays) == 56);

struct GraphSummaryResults {
  GraphExtSettings* settings;
  GraphSummaryCounts counts;
  GraphSummaryNodeArrays node_arrays;
  int32_t group_count;  // result code 506
  int32_t reserved0;
  GraphSummaryCounts* group_entries;  // group_count entries, null when there are none
  int32_t status;  // result code 500
  int32_t reserved1;
  double cpu_seconds;      // result code 700
  double elapsed_seconds;  // result code 701
  int32_t reserved2;
  int32_t reserved3;
  ThreadSet* threads;      // option 108 of 1 or more
  Stopwatch* stopwatch;    // with a timer service
};
static_assert(offsetof(GraphSummaryResults, settings) == 0);
static_assert(offsetof(GraphSummaryResults, counts) == 8);
static_assert(offsetof(GraphSummaryResults, node_arrays) == 112);
static_assert(offsetof(GraphSummaryResults, node_arrays.eccentricity_weighted) == 120);
static_assert(offsetof(GraphSummaryResults, node_arrays.eccentricity_unweighted) == 128);
static_assert(offsetof(GraphSummaryResults, node_arrays.in_eccentricity_weighted) == 136);
static_assert(offsetof(GraphSummaryResults, node_arrays.in_eccentricity_unweighted) == 144);
static_assert(offsetof(GraphSummaryResults, node_arrays.approx_distances) == 152);
static_assert(offsetof(GraphSummaryResults, node_arrays.approx_visited) == 160);
static_assert(offsetof(GraphSummaryResults, group_count) == 168);
static_assert(offsetof(GraphSummaryResults, reserved0) == 172);
static_assert(offsetof(GraphSummaryResults, group_entries) == 176);
static_assert(offsetof(GraphSummaryResults, status) == 184);
static_assert(offsetof(GraphSummaryResults, reserved1) == 188);
static_assert(offsetof(GraphSummaryResults, cpu_seconds) == 192);
static_assert(offsetof(GraphSummaryResults, elapsed_seconds) == 200);
static_assert(offsetof(GraphSummaryResults, reserved2) == 208);
static_assert(offsetof(GraphSummaryResults, reserved3) == 212);
static_assert(offsetof(GraphSummaryResults, threads) == 216);
static_assert(offsetof(GraphSummaryResults, stopwatch) == 224);
static_assert(sizeof(GraphSummaryResults) == 232);

// Results for n nodes and the given number of groups. A failure after the
// record exists returns it as built with the code in status; the caller keeps
// and later frees it. Negative counts give 0x803fc003 and null.
GraphSummaryResults* GraphSummary_CreateResults(GraphExtSettings* settings, int32_t directed, int32_t node_count,
                                                int32_t group_count, const GraphSummaryOptions* options,
                                                int32_t* status);
// 0x803fc003 for null; else frees the record and all it owns.
int32_t GraphSummary_FreeResults(GraphSummaryResults* results);
// 500 status, 506 group count.
int32_t GraphSummary_GetIntResult(const GraphSummaryResults* results, int32_t code, int32_t* value);
// 700 and 701, each as the 64-bit pattern of its double.
int32_t GraphSummary_GetTimeResult(const GraphSummaryResults* results, int32_t code, void* value);
// Addresses the host reads in place; null for null results.
GraphSummaryCounts* GraphSummary_GetCounts(GraphSummaryResults* results);
GraphSummaryCounts* GraphSummary_GetGroupEntries(GraphSummaryResults* results);
GraphSummaryNodeArrays* GraphSummary_GetNodeArrays(GraphSummaryResults* results);
