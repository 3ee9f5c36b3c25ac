// Options record of a summary instance (kind 1). The host may read it in
// place through the options entry point, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

// The number beside each field is the code that the getter and setter take for it. Moving a field
// breaks the offset checks below.
struct GraphSummaryOptions {
  GraphExtSettings* settings;
  // Non-zero makes the results record take its link weight sums, and the eccentricity arrays that
  // path_statistics selects.
  int32_t per_node_results;    // 160
  int32_t components;          // 161
  // For the eccentricity arrays, 1 selects weighted, 2 unweighted and 3 both.
  int32_t path_statistics;     // 162
  int32_t exclude_self_pairs;  // 107
  // Non-zero makes the results record take its distance and visited arrays, whatever
  // per_node_results says.
  int32_t approx_diameter;     // 163
  // A value of 1 or more gives the results record a thread set; below 1 it gets none.
  int32_t threads;             // 108
  int32_t print_level;         // 100
  int32_t min_group_size;      // 109
  int32_t thread_threshold;    // 110
  int32_t progress_step;       // 111
  int32_t progress_interval;   // 112
  int32_t nested_run;          // 113
};
static_assert(offsetof(GraphSummaryOptions, settings) == 0);
static_assert(offsetof(GraphSummaryOptions, per_node_results) == 8);
static_assert(offsetof(GraphSummaryOptions, components) == 12);
static_assert(offsetof(GraphSummaryOptions, path_statistics) == 16);
static_assert(offsetof(GraphSummaryOptions, exclude_self_pairs) == 20);
static_assert(offsetof(GraphSummaryOptions, approx_diameter) == 24);
static_assert(offsetof(GraphSummaryOptions, threads) == 28);
static_assert(offsetof(GraphSummaryOptions, print_level) == 32);
static_assert(offsetof(GraphSummaryOptions, min_group_size) == 36);
static_assert(offsetof(GraphSummaryOptions, thread_threshold) == 40);
static_assert(offsetof(GraphSummaryOptions, progress_step) == 44);
static_assert(offsetof(GraphSummaryOptions, progress_interval) == 48);
static_assert(offsetof(GraphSummaryOptions, nested_run) == 52);
// An 8-byte pointer and twelve 4-byte integers make 8 + 48 = 56, with no padding.
static_assert(sizeof(GraphSummaryOptions) == 56);

GraphSummaryOptions* GraphSummary_CreateOptions(GraphExtSettings* settings, int32_t* status);
int32_t GraphSummary_GetIntOption(const GraphSummaryOptions* options, int32_t code, int32_t* value);
int32_t GraphSummary_SetIntOption(GraphSummaryOptions* options, int32_t code, int32_t value);
// Option 113 and the settings pointer keep their values.
void GraphSummary_ResetOptions(GraphSummaryOptions* options);
