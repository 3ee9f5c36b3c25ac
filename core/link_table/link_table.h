// A graph flattened into columns: one from and to index per link, optional
// value columns per link and per node, and the graph type. Hosts build these
// tables themselves and the community library reads them in place, so the
// layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct GraphBuildOptions;
struct Graph;
struct NodeKeyMap;

struct GraphLinkTable {
  GraphExtSettings* settings;  // its pool holds the record and its columns
  int64_t link_count;          // entries used in the link columns
  int32_t node_count;          // entries used in the node columns
  int32_t reserved1;           // zero in tables made here; never read
  int64_t link_capacity;       // entries allocated in each link column
  int32_t node_capacity;       // entries allocated in each node column
  int32_t graph_type;          // 0, 1 or 2, as graph attribute 3
  int64_t reserved2;           // zero in tables made here; never read
  int32_t* from;
  int32_t* to;
  double* link_weight;   // attribute 60, or null
  double* link_weight2;  // attribute 61 (falling back to 60), or null
  double* link_value62;
  double* link_value63;
  double* link_value70;
  double* node_weight;       // attribute 52, or null
  double* node_weight2;      // attribute 53 (falling back to 52), or null
  NodeKeyMap* node_key_map;  // null in every table made here
};
static_assert(offsetof(GraphLinkTable, settings) == 0);
static_assert(offsetof(GraphLinkTable, link_count) == 8);
static_assert(offsetof(GraphLinkTable, node_count) == 16);
static_assert(offsetof(GraphLinkTable, reserved1) == 20);
static_assert(offsetof(GraphLinkTable, link_capacity) == 24);
static_assert(offsetof(GraphLinkTable, node_capacity) == 32);
static_assert(offsetof(GraphLinkTable, graph_type) == 36);
static_assert(offsetof(GraphLinkTable, reserved2) == 40);
static_assert(offsetof(GraphLinkTable, from) == 48);
static_assert(offsetof(GraphLinkTable, to) == 56);
static_assert(offsetof(GraphLinkTable, link_weight) == 64);
static_assert(offsetof(GraphLinkTable, link_weight2) == 72);
static_assert(offsetof(GraphLinkTable, link_value62) == 80);
static_assert(offsetof(GraphLinkTable, link_value63) == 88);
static_assert(offsetof(GraphLinkTable, link_value70) == 96);
static_assert(offsetof(GraphLinkTable, node_weight) == 104);
static_assert(offsetof(GraphLinkTable, node_weight2) == 112);
static_assert(offsetof(GraphLinkTable, node_key_map) == 120);
static_assert(sizeof(GraphLinkTable) == 128);

// Capacity of the columns of a table made from a graph without links, and the
// least node capacity of one made from a graph without nodes.
constexpr int64_t kLinkTableEmptyCapacity = 100;

// The graph's links in link-list order with the columns the options ask for
// (codes 60, 61, 62, 63, 70 and 52, 53); the table's type is the options'
// code 3. Every block comes from the pool of the options' settings. Null with
// 0x803fc003 for a missing graph, options or settings, or with 0x803fc002
// when memory runs out (nothing is left behind).
GraphLinkTable* GraphLinkTable_Create(const Graph* graph, const GraphBuildOptions* options, int32_t* status);

// Frees the columns that are set, the node key map and the record; 0 always,
// nothing for null or for a table without settings.
int32_t GraphLinkTable_Destroy(GraphLinkTable* table);
