// Options record of a centrality instance (kind 3). The host reads it in
// place and may hand in a whole record of the same layout to be copied, so
// the layout is fixed, reserved words included.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

// Option 214's default, which the power iteration also takes for a limit of 0 or less.
constexpr int32_t kCentrIterationLimit = 10000;

struct GraphCentrOptions {
  GraphExtSettings* settings;
  int32_t print_level;          // 100
  int32_t debug_level;          // 101
  int32_t group_thread_limit;   // 110
  int32_t progress_step;        // 111, a negative value is replaced by the run
  int32_t progress_interval;    // 112
  int32_t quiet;                // 113
  int32_t min_group_size;       // 109
  int32_t threads;              // 108
  int32_t eigenvector;          // 200
  int32_t degree;               // 201
  int32_t closeness;            // 202
  int32_t node_betweenness;     // 203
  int32_t link_betweenness;     // 204
  int32_t hub;                  // 205
  int32_t authority;            // 206
  int32_t page_rank;            // 207
  int32_t influence;            // 208
  int32_t clustering;           // 209
  double damping;               // 320
  double page_rank_tolerance;   // 321
  int32_t closeness_variant;    // 210
  int32_t normalise_closeness;  // 211
  int32_t normalise_betweenness;  // 212
  int32_t method;               // 213
  int32_t iteration_limit;      // 214
  int32_t reserved0;
  double perturbation;          // 322
  int32_t stored_only;          // 220
  int32_t reserved1;
};
static_assert(offsetof(GraphCentrOptions, settings) == 0);
static_assert(offsetof(GraphCentrOptions, print_level) == 8);
static_assert(offsetof(GraphCentrOptions, debug_level) == 12);
static_assert(offsetof(GraphCentrOptions, group_thread_limit) == 16);
static_assert(offsetof(GraphCentrOptions, progress_step) == 20);
static_assert(offsetof(GraphCentrOptions, progress_interval) == 24);
static_assert(offsetof(GraphCentrOptions, quiet) == 28);
static_assert(offsetof(GraphCentrOptions, min_group_size) == 32);
static_assert(offsetof(GraphCentrOptions, threads) == 36);
static_assert(offsetof(GraphCentrOptions, eigenvector) == 40);
static_assert(offsetof(GraphCentrOptions, degree) == 44);
static_assert(offsetof(GraphCentrOptions, closeness) == 48);
static_assert(offsetof(GraphCentrOptions, node_betweenness) == 52);
static_assert(offsetof(GraphCentrOptions, link_betweenness) == 56);
static_assert(offsetof(GraphCentrOptions, hub) == 60);
static_assert(offsetof(GraphCentrOptions, authority) == 64);
static_assert(offsetof(GraphCentrOptions, page_rank) == 68);
static_assert(offsetof(GraphCentrOptions, influence) == 72);
static_assert(offsetof(GraphCentrOptions, clustering) == 76);
static_assert(offsetof(GraphCentrOptions, damping) == 80);
static_assert(offsetof(GraphCentrOptions, page_rank_tolerance) == 88);
static_assert(offsetof(GraphCentrOptions, closeness_variant) == 96);
static_assert(offsetof(GraphCentrOptions, normalise_closeness) == 100);
static_assert(offsetof(GraphCentrOptions, normalise_betweenness) == 104);
static_assert(offsetof(GraphCentrOptions, method) == 108);
static_assert(offsetof(GraphCentrOptions, iteration_limit) == 112);
static_assert(offsetof(GraphCentrOptions, reserved0) == 116);
static_assert(offsetof(GraphCentrOptions, perturbation) == 120);
static_assert(offsetof(GraphCentrOptions, stored_only) == 128);
static_assert(offsetof(GraphCentrOptions, reserved1) == 132);
static_assert(sizeof(GraphCentrOptions) == 136);

GraphCentrOptions* GraphCentr_CreateOptions(GraphExtSettings* settings, int32_t* status);
int32_t GraphCentr_GetIntOption(const GraphCentrOptions* options, int32_t code, int32_t* value);
int32_t GraphCentr_SetIntOption(GraphCentrOptions* options, int32_t code, int32_t value);
int32_t GraphCentr_GetDoubleOption(const GraphCentrOptions* options, int32_t code, double* value);
int32_t GraphCentr_SetDoubleOption(GraphCentrOptions* options, int32_t code, double value);
// Every default but the settings pointer; the reserved words are not touched.
void GraphCentr_ResetOptions(GraphCentrOptions* options);
// Takes every byte of the source, then puts the destination's own settings pointer back.
int32_t GraphCentr_CopyOptions(const GraphCentrOptions* source, GraphCentrOptions* destination);
