// What graph construction builds: capacities, the graph type, parallel links,
// the node and link attributes to carry and the analyses the graph is for.
// The host lays this record out itself, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct GraphBuildOptions {
  GraphExtSettings* settings;  // its pool holds the record; its handler hears Set's refusals
  int32_t node_capacity;                    // 1
  int32_t link_capacity;                    // 2
  int32_t graph_type;                       // 3
  int32_t reserved4;                        // 4
  int32_t skip_self_links;                  // 5
  int32_t parallel_links;                   // 6
  int32_t shortest_path_request;            // 20
  int32_t reach_request;                    // 21
  int32_t component_request;                // 22
  int32_t biconnected_request;              // 23
  int32_t summary_request;                  // 24
  int32_t centr_path_request;               // 40
  int32_t centr_link_request_a;             // 41
  int32_t centr_link_request_b;             // 42
  int32_t dfs_request;                      // 25
  int32_t link_serial_request;              // 26
  int32_t undirected_connectivity_request;  // 27
  int32_t node_key_type;                    // 50
  int32_t node_key_length;                  // 51
  int32_t node_weight;                      // 52
  int32_t node_weight2;                     // 53
  int32_t node_value54;                     // 54
  int32_t node_index;                       // 100
  int32_t reserved101;                      // 101
  int32_t link_weight;                      // 60
  int32_t link_weight2;                     // 61
  int32_t link_value62;                     // 62
  int32_t link_value63;                     // 63
  int32_t link_value64;                     // 64
  int32_t link_value70;                     // 70
  int32_t link_serial;                      // 120
  int32_t reserved121;                      // 121
};
static_assert(offsetof(GraphBuildOptions, settings) == 0);
static_assert(offsetof(GraphBuildOptions, node_capacity) == 8);
static_assert(offsetof(GraphBuildOptions, link_capacity) == 12);
static_assert(offsetof(GraphBuildOptions, graph_type) == 16);
static_assert(offsetof(GraphBuildOptions, reserved4) == 20);
static_assert(offsetof(GraphBuildOptions, skip_self_links) == 24);
static_assert(offsetof(GraphBuildOptions, parallel_links) == 28);
static_assert(offsetof(GraphBuildOptions, shortest_path_request) == 32);
static_assert(offsetof(GraphBuildOptions, reach_request) == 36);
static_assert(offsetof(GraphBuildOptions, component_request) == 40);
static_assert(offsetof(GraphBuildOptions, biconnected_request) == 44);
static_assert(offsetof(GraphBuildOptions, summary_request) == 48);
static_assert(offsetof(GraphBuildOptions, centr_path_request) == 52);
static_assert(offsetof(GraphBuildOptions, centr_link_request_a) == 56);
static_assert(offsetof(GraphBuildOptions, centr_link_request_b) == 60);
static_assert(offsetof(GraphBuildOptions, dfs_request) == 64);
static_assert(offsetof(GraphBuildOptions, link_serial_request) == 68);
static_assert(offsetof(GraphBuildOptions, undirected_connectivity_request) == 72);
static_assert(offsetof(GraphBuildOptions, node_key_type) == 76);
static_assert(offsetof(GraphBuildOptions, node_key_length) == 80);
static_assert(offsetof(GraphBuildOptions, node_weight) == 84);
static_assert(offsetof(GraphBuildOptions, node_weight2) == 88);
static_assert(offsetof(GraphBuildOptions, node_value54) == 92);
static_assert(offsetof(GraphBuildOptions, node_index) == 96);
static_assert(offsetof(GraphBuildOptions, reserved101) == 100);
static_assert(offsetof(GraphBuildOptions, link_weight) == 104);
static_assert(offsetof(GraphBuildOptions, link_weight2) == 108);
static_assert(offsetof(GraphBuildOptions, link_value62) == 112);
static_assert(offsetof(GraphBuildOptions, link_value63) == 116);
static_assert(offsetof(GraphBuildOptions, link_value64) == 120);
static_assert(offsetof(GraphBuildOptions, link_value70) == 124);
static_assert(offsetof(GraphBuildOptions, link_serial) == 128);
static_assert(offsetof(GraphBuildOptions, reserved121) == 132);
static_assert(sizeof(GraphBuildOptions) == 136);

// Request codes of the record, in field order.
constexpr int32_t kBuildNodeCapacity = 1;
constexpr int32_t kBuildLinkCapacity = 2;
constexpr int32_t kBuildGraphType = 3;
constexpr int32_t kBuildSkipSelfLinks = 5;
constexpr int32_t kBuildParallelLinks = 6;
constexpr int32_t kBuildShortestPath = 20;
constexpr int32_t kBuildReach = 21;
constexpr int32_t kBuildComponents = 22;
constexpr int32_t kBuildBiconnected = 23;
constexpr int32_t kBuildSummary = 24;
constexpr int32_t kBuildDepthFirst = 25;
constexpr int32_t kBuildLinkSerials = 26;
constexpr int32_t kBuildUndirectedConnectivity = 27;
constexpr int32_t kBuildCentrPath = 40;
constexpr int32_t kBuildCentrLinkA = 41;
constexpr int32_t kBuildCentrLinkB = 42;

// The defaults that are not zero.
constexpr int32_t kBuildDefaultCapacity = 10;
constexpr int32_t kBuildDefaultSkipSelfLinks = 1;

// A record with the defaults from the settings pool; 0x803fc002 and null when
// it cannot be allocated, 0x803fc003 and null without settings.
GraphBuildOptions* GraphBuildOptions_Create(GraphExtSettings* settings, int32_t* status);
// A record of the settings pool holding the source's values, its settings
// pointer set to the settings given.
GraphBuildOptions* GraphBuildOptions_Copy(GraphExtSettings* settings, const GraphBuildOptions* source,
                                          int32_t* status);
// Stores the value of a known code, without range checks. Any other code
// leaves the record as it was, reports 0x803fc003 at level 4 through the
// record's settings and returns it.
int32_t GraphBuildOptions_Set(GraphBuildOptions* options, int32_t code, int32_t value);
// Writes the value of a known code; 0x803fc003 and nothing written otherwise.
int32_t GraphBuildOptions_Get(const GraphBuildOptions* options, int32_t code, int32_t* value);
// Back to the defaults; the settings pointer stays.
void GraphBuildOptions_Reset(GraphBuildOptions* options);
// Frees the record to its settings pool; nothing for null.
void GraphBuildOptions_Free(GraphBuildOptions* options);
