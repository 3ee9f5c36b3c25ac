// The adjacency graph every analysis runs on: nodes numbered from 0, links in
// insertion order, each node's adjacency sorted by the index of the other
// end, and numbered attributes on the graph, its nodes and its links. The
// host builds graphs in exactly this layout and hands them in.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct GraphBuildOptions;
struct BlockPool;
struct List;
struct AttrLayout;
struct NodeKeyMap;
struct GraphLink;

struct GraphNode {
  int32_t index;
  int32_t link_count;          // adjacency entries in use
  int32_t adjacency_capacity;
  int32_t reserved;
  GraphLink** adjacency;
  void* row;                   // null when the node layout has no attribute
};
static_assert(offsetof(GraphNode, index) == 0);
static_assert(offsetof(GraphNode, link_count) == 4);
static_assert(offsetof(GraphNode, adjacency_capacity) == 8);
static_assert(offsetof(GraphNode, reserved) == 12);
static_assert(offsetof(GraphNode, adjacency) == 16);
static_assert(offsetof(GraphNode, row) == 24);
static_assert(sizeof(GraphNode) == 32);

struct GraphLink {
  GraphNode* from;
  GraphNode* to;
  void* row;  // null when the link layout has no attribute
};
static_assert(offsetof(GraphLink, from) == 0);
static_assert(offsetof(GraphLink, to) == 8);
static_assert(offsetof(GraphLink, row) == 16);
static_assert(sizeof(GraphLink) == 24);

struct Graph {
  GraphExtSettings* settings;  // its pool holds the graph
  int32_t node_count;
  int32_t reserved;
  GraphNode** nodes;           // node_capacity entries; entry i is node i below node_count
  BlockPool* node_pool;
  BlockPool* link_pool;
  int64_t link_count;
  int64_t next_link_serial;
  int64_t node_capacity;
  int64_t link_capacity;       // block size of the link pool, the links list and the link layout
  List* links;                 // every GraphLink, in insertion order
  AttrLayout* graph_layout;
  AttrLayout* node_layout;
  AttrLayout* link_layout;
  void* graph_row;             // attribute 3 and the Init flags
  NodeKeyMap* node_key_map;    // null in every graph built here
  GraphBuildOptions* build_options;  // the graph's own copy
  double default_link_value;   // links without 60, and without 61 when it falls back
  double default_link62;
  double default_link63;
  double default_link70;
  double default_node_value;   // nodes without 52, and without 53 when it falls back
};
static_assert(offsetof(Graph, settings) == 0);
static_assert(offsetof(Graph, node_count) == 8);
static_assert(offsetof(Graph, reserved) == 12);
static_assert(offsetof(Graph, nodes) == 16);
static_assert(offsetof(Graph, node_pool) == 24);
static_assert(offsetof(Graph, link_pool) == 32);
static_assert(offsetof(Graph, link_count) == 40);
static_assert(offsetof(Graph, next_link_serial) == 48);
static_assert(offsetof(Graph, node_capacity) == 56);
static_assert(offsetof(Graph, link_capacity) == 64);
static_assert(offsetof(Graph, links) == 72);
static_assert(offsetof(Graph, graph_layout) == 80);
static_assert(offsetof(Graph, node_layout) == 88);
static_assert(offsetof(Graph, link_layout) == 96);
static_assert(offsetof(Graph, graph_row) == 104);
static_assert(offsetof(Graph, node_key_map) == 112);
static_assert(offsetof(Graph, build_options) == 120);
static_assert(offsetof(Graph, default_link_value) == 128);
static_assert(offsetof(Graph, default_link62) == 136);
static_assert(offsetof(Graph, default_link63) == 144);
static_assert(offsetof(Graph, default_link70) == 152);
static_assert(offsetof(Graph, default_node_value) == 160);
static_assert(sizeof(Graph) == 168);

// Graph types (graph attribute 3).
constexpr int32_t kGraphUndirected = 0;
constexpr int32_t kGraphDirected = 1;      // a link is listed at its from node only
constexpr int32_t kGraphDirectedBoth = 2;  // a link is listed at both ends

// Attribute ids of the three layouts.
constexpr int32_t kGraphAttrType = 3;
constexpr int32_t kNodeAttrWeight = 52;
constexpr int32_t kNodeAttrWeight2 = 53;
constexpr int32_t kNodeAttrValue54 = 54;
constexpr int32_t kNodeAttrIndex = 100;
constexpr int32_t kNodeAttrColour = 101;
constexpr int32_t kLinkAttrWeight = 60;
constexpr int32_t kLinkAttrWeight2 = 61;
constexpr int32_t kLinkAttrValue62 = 62;
constexpr int32_t kLinkAttrValue63 = 63;
constexpr int32_t kLinkAttrValue64 = 64;
constexpr int32_t kLinkAttrValue70 = 70;
constexpr int32_t kLinkAttrSerial = 120;
constexpr int32_t kLinkAttrMark = 121;

// Rows per block of the graph layout (one row is ever taken).
constexpr int64_t kGraphRowsPerBlock = 100;

// A graph of n nodes and no links, with the attributes and Init flags the
// options ask for. Refuses null options or settings, a negative n and a type
// outside 0 to 2 (0x803fc003). Any failure frees what was built and gives null.
Graph* Graph_Create(const GraphBuildOptions* options, int32_t node_count, int32_t* status);

// Frees the graph and everything it owns; copes with null and with a graph
// whose building stopped part-way.
void Graph_Destroy(Graph* graph);

// Creates nodes node_count to new_count - 1, growing the nodes array when
// needed; node_count is raised only when all were made (0x803fc002 otherwise).
int32_t Graph_GrowNodes(Graph* graph, int32_t new_count);
