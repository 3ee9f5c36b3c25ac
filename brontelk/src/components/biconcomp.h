// Biconnected components and articulation points of an undirected graph by
// one depth-first traversal (Hopcroft and Tarjan): a component number for
// every link, indexed by its serial, and a flag for every node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/components/con_comp_options.h"
#include "host/host_report.h"

struct Graph;
struct GraphExtSettings;

constexpr HostCode kMessageBiConCompTitle{0x82fff226u};  // [2]
constexpr HostCode kMessageNotForDirected{0x82fff0d7u};  // [4] the analysis
// [2] component count, articulation count.
constexpr HostCode kMessageBiConOneNoPoint{0x82fff221u};
constexpr HostCode kMessageBiConOneWithPoints{0x82fff220u};
constexpr HostCode kMessageBiConOnePoint{0x82fff222u};
constexpr HostCode kMessageBiConOther{0x82fff223u};

struct GraphBiConCompResult {
  GraphExtSettings* settings;  // its pool holds the record and its arrays
  int32_t node_count;
  int32_t reserved0;
  int64_t link_count;
  int32_t component_count;
  int32_t reserved1;
  int32_t* component;           // link_count entries by link serial; -1 for a link in none
  int32_t articulation_count;
  int32_t reserved2;
  int32_t* articulation;        // node_count entries: 1 for an articulation point
  int32_t status;               // -1 running, 0 done, -2 failed, -3 the graph is directed
  int32_t reserved3;
  double cpu_seconds;
  double real_seconds;
};
static_assert(offsetof(GraphBiConCompResult, settings) == 0);
static_assert(offsetof(GraphBiConCompResult, node_count) == 8);
static_assert(offsetof(GraphBiConCompResult, link_count) == 16);
static_assert(offsetof(GraphBiConCompResult, component_count) == 24);
static_assert(offsetof(GraphBiConCompResult, component) == 32);
static_assert(offsetof(GraphBiConCompResult, articulation_count) == 40);
static_assert(offsetof(GraphBiConCompResult, articulation) == 48);
static_assert(offsetof(GraphBiConCompResult, status) == 56);
static_assert(offsetof(GraphBiConCompResult, cpu_seconds) == 64);
static_assert(offsetof(GraphBiConCompResult, real_seconds) == 72);
static_assert(sizeof(GraphBiConCompResult) == 80);

// The result with status 0, or, on a directed graph, with status -3 and call
// status 0. Otherwise null with the status, nothing left behind: 0x803fc003
// for missing arguments or a link serial outside 0 to m - 1 (or no serials
// at all), 0x82fff0cc without the Init flag, 0x803fc002 when memory runs
// out, the timer's or the pool usage query's status.
GraphBiConCompResult* GraphBiConComp_CalcComp(Graph* graph, const GraphBiConCompOptions* options, int32_t* status);

// Frees both arrays and the record; 0 always, nothing for null.
int32_t GraphBiConComp_FreeResult(GraphBiConCompResult* result);
