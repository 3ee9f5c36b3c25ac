// Options record of a community instance (kind 4). The client side of a grid
// run sends its 2704 bytes unchanged, so the layout is a wire format.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

constexpr int kCommMaxResolutions = 20;
constexpr int kCommGridWords = 7;
// Grid words used by the engine's grid roles (offsets 76 to 92 of the record).
constexpr int kGridWordFromWidth = 2;  // bytes of the from label
constexpr int kGridWordToWidth = 3;    // bytes of the to label
constexpr int kGridWordLabelWidth = 4; // the smaller of the two: one entry of the label maps
constexpr int kGridWordWeights = 5;    // non-zero: rows carry a weight
constexpr int kGridWordKeys = 6;       // non-zero: rows carry an 8-byte link key
constexpr int kCommReservedWords = 200;

struct CommOptions {
  GraphExtSettings* settings;  // on the wire: the sender's pointer, meaningless to the receiver
  int32_t print_level;          // 100
  int32_t debug_level;          // 101
  int32_t pass_limit;           // 104
  int32_t size_limit;           // 240
  int32_t diameter_limit;       // 241
  int32_t limit_combination;    // 242
  int32_t light_link_percent;   // 245
  int32_t algorithm;            // 105
  int32_t engine_threads;       // 108
  int32_t free_link_arrays;     // 249
  int32_t graph_type;           // 250
  int32_t small_community_size; // 251
  int32_t seed;                 // 254
  int32_t grid_shuffle;         // 255
  int32_t engine_line_width;    // 256
  int32_t grid_words[kCommGridWords];
  int32_t grid_table_257;       // 257
  int32_t grid_table_259;       // 259
  int32_t grid_table_260;       // 260
  int32_t overlap_rows;         // 246
  int32_t community_links;      // 247
  int32_t inner_link_table;     // 258
  int32_t resolution_count;     // 248
  int32_t file_mode;            // set by the local driver of each run
  double resolutions[kCommMaxResolutions];  // 400
  double tolerance;             // 340
  double keep_label_probability;  // 341
  int32_t reserved_ints[kCommReservedWords];
  double reserved_doubles[kCommReservedWords];
};
static_assert(offsetof(CommOptions, settings) == 0);
static_assert(offsetof(CommOptions, print_level) == 8);
static_assert(offsetof(CommOptions, debug_level) == 12);
static_assert(offsetof(CommOptions, pass_limit) == 16);
static_assert(offsetof(CommOptions, size_limit) == 20);
static_assert(offsetof(CommOptions, diameter_limit) == 24);
static_assert(offsetof(CommOptions, limit_combination) == 28);
static_assert(offsetof(CommOptions, light_link_percent) == 32);
static_assert(offsetof(CommOptions, algorithm) == 36);
static_assert(offsetof(CommOptions, engine_threads) == 40);
static_assert(offsetof(CommOptions, free_link_arrays) == 44);
static_assert(offsetof(CommOptions, graph_type) == 48);
static_assert(offsetof(CommOptions, small_community_size) == 52);
static_assert(offsetof(CommOptions, seed) == 56);
static_assert(offsetof(CommOptions, grid_shuffle) == 60);
static_assert(offsetof(CommOptions, engine_line_width) == 64);
static_assert(offsetof(CommOptions, grid_words) == 68);
static_assert(offsetof(CommOptions, grid_table_257) == 96);
static_assert(offsetof(CommOptions, grid_table_259) == 100);
static_assert(offsetof(CommOptions, grid_table_260) == 104);
static_assert(offsetof(CommOptions, overlap_rows) == 108);
static_assert(offsetof(CommOptions, community_links) == 112);
static_assert(offsetof(CommOptions, inner_link_table) == 116);
static_assert(offsetof(CommOptions, resolution_count) == 120);
static_assert(offsetof(CommOptions, file_mode) == 124);
static_assert(offsetof(CommOptions, resolutions) == 128);
static_assert(offsetof(CommOptions, tolerance) == 288);
static_assert(offsetof(CommOptions, keep_label_probability) == 296);
static_assert(offsetof(CommOptions, reserved_ints) == 304);
static_assert(offsetof(CommOptions, reserved_doubles) == 1104);
static_assert(sizeof(CommOptions) == 2704);

CommOptions* GraphComm_CreateOptions(GraphExtSettings* settings, int32_t* status);
// Restores the fifteen defaults that creation writes; the debug level, the
// size limit, the thread count, the graph type, options 247 and 255 to 260,
// the grid words and resolutions 2 to 20 keep their values.
void GraphComm_ResetOptions(CommOptions* options);
int32_t GraphComm_GetIntOption(const CommOptions* options, int32_t code, int32_t* value);
int32_t GraphComm_SetIntOption(CommOptions* options, int32_t code, int32_t value);
int32_t GraphComm_GetDoubleOption(const CommOptions* options, int32_t code, double* value);
int32_t GraphComm_SetDoubleOption(CommOptions* options, int32_t code, double value);
// Code 400 with 1 to 20 values; the number of resolutions (248) is not changed.
int32_t GraphComm_SetResolutions(CommOptions* options, int32_t code, int32_t count, const double* values);
