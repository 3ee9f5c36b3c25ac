// Options records of the component searches: connected and strongly
// connected components, and biconnected components. Both begin with their
// settings pointer, so Options_Free releases either.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

// Component search methods.
constexpr int32_t kConCompDepthFirst = 0;
constexpr int32_t kConCompUnionFind = 1;

struct GraphConCompOptions {
  GraphExtSettings* settings;  // pool, messages, timer service, line width
  int32_t print_level;         // 0 or less silent; 1 title, count, time; 2 also method and memory
  int32_t quiet;               // non-zero: no title line and no closing separators
  int32_t method;              // 0 depth-first search; any other value union-find (undirected inputs)
  int32_t reserved;
};
static_assert(offsetof(GraphConCompOptions, settings) == 0);
static_assert(offsetof(GraphConCompOptions, print_level) == 8);
static_assert(offsetof(GraphConCompOptions, quiet) == 12);
static_assert(offsetof(GraphConCompOptions, method) == 16);
static_assert(offsetof(GraphConCompOptions, reserved) == 20);
static_assert(sizeof(GraphConCompOptions) == 24);

struct GraphBiConCompOptions {
  GraphExtSettings* settings;
  int32_t print_level;
  int32_t quiet;
};
static_assert(offsetof(GraphBiConCompOptions, settings) == 0);
static_assert(offsetof(GraphBiConCompOptions, print_level) == 8);
static_assert(offsetof(GraphBiConCompOptions, quiet) == 12);
static_assert(sizeof(GraphBiConCompOptions) == 16);

// Zero-filled records from the settings' pool with print level 1, quiet 0
// (and method 0). Null with 0x803fc003 without settings or a pool, with
// 0x803fc002 when memory runs out.
GraphConCompOptions* GraphConComp_CreateOptions(GraphExtSettings* settings, int32_t* status);
GraphBiConCompOptions* GraphBiConComp_CreateOptions(GraphExtSettings* settings, int32_t* status);
