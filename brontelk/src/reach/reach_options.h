// Options record of a reach instance (kind 2). The host may read it in place
// through the options entry point, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct GraphReachOptions {
  GraphExtSettings* settings;  // its pool holds the record and every work record made from it
  int32_t threads;               // 108
  int32_t print_level;           // 100
  int32_t min_group_size;        // 109
  int32_t progress_interval;     // 112
  int32_t hop_limit;             // 180
  int32_t clear_while_counting;  // 181
  int32_t in_out_split;          // 182
  int32_t sources_count;         // 183
  int32_t every_node_a_source;   // 184
  int32_t reserved;
};
static_assert(offsetof(GraphReachOptions, settings) == 0);
static_assert(offsetof(GraphReachOptions, threads) == 8);
static_assert(offsetof(GraphReachOptions, print_level) == 12);
static_assert(offsetof(GraphReachOptions, min_group_size) == 16);
static_assert(offsetof(GraphReachOptions, progress_interval) == 20);
static_assert(offsetof(GraphReachOptions, hop_limit) == 24);
static_assert(offsetof(GraphReachOptions, clear_while_counting) == 28);
static_assert(offsetof(GraphReachOptions, in_out_split) == 32);
static_assert(offsetof(GraphReachOptions, sources_count) == 36);
static_assert(offsetof(GraphReachOptions, every_node_a_source) == 40);
static_assert(offsetof(GraphReachOptions, reserved) == 44);
static_assert(sizeof(GraphReachOptions) == 48);

GraphReachOptions* GraphReach_CreateOptions(GraphExtSettings* settings, int32_t* status);
int32_t GraphReach_GetIntOption(const GraphReachOptions* options, int32_t code, int32_t* value);
int32_t GraphReach_SetIntOption(GraphReachOptions* options, int32_t code, int32_t value);
// The settings pointer and the reserved word stay.
void GraphReach_ResetOptions(GraphReachOptions* options);
