// Connected components of undirected graphs (depth-first search or
// union-find, also on a link table) and strongly connected components of
// directed graphs: a component number for every node and their count, for
// the graph summary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/components/con_comp_options.h"
#include "host/host_report.h"

struct Graph;
struct GraphExtSettings;
struct GraphLinkTable;
struct Stack;

// Result statuses of the component searches.
constexpr int32_t kCompRunning = -1;      // before and during the run, or its memory was not had
constexpr int32_t kCompFailed = -2;       // the call's status is non-zero
constexpr int32_t kCompNotApplicable = -3;

constexpr HostCode kMessageConCompTitle{0x82fff225u};       // [2]
constexpr HostCode kMessageUnionFindDirected{0x82fff21du};  // [4]
constexpr HostCode kMessageOneComponent{0x82fff21eu};       // [2] "graph", 1, kind
constexpr HostCode kMessageComponents{0x82fff21fu};         // [2] "graph", count, kind

struct GraphConCompResult {
  GraphExtSettings* settings;  // its pool holds the record and the array
  int32_t node_count;
  int32_t component_count;
  int32_t* component;          // node_count entries, numbers from 0
  int32_t status;              // -1, 0, -2 or -3 as above
  int32_t reserved;
  double cpu_seconds;
  double real_seconds;
};
static_assert(offsetof(GraphConCompResult, settings) == 0);
static_assert(offsetof(GraphConCompResult, node_count) == 8);
static_assert(offsetof(GraphConCompResult, component_count) == 12);
static_assert(offsetof(GraphConCompResult, component) == 16);
static_assert(offsetof(GraphConCompResult, status) == 24);
static_assert(offsetof(GraphConCompResult, cpu_seconds) == 32);
static_assert(offsetof(GraphConCompResult, real_seconds) == 40);
static_assert(sizeof(GraphConCompResult) == 48);

// The memory of one search, made and released by GraphConComp_Comp.
struct GraphConCompWork {
  GraphExtSettings* settings;
  int32_t* root;    // directed: the root each node's search reached, n entries
  int32_t* order;   // directed: discovery order, n entries
  int32_t counter;  // directed: the next discovery number
  int32_t reserved;
  Stack* stack;     // directed: nodes not yet given a component, capacity n
  int32_t* parent;  // union-find: n + 1 entries, node i at entry i + 1
};
static_assert(offsetof(GraphConCompWork, settings) == 0);
static_assert(offsetof(GraphConCompWork, root) == 8);
static_assert(offsetof(GraphConCompWork, order) == 16);
static_assert(offsetof(GraphConCompWork, counter) == 24);
static_assert(offsetof(GraphConCompWork, stack) == 32);
static_assert(offsetof(GraphConCompWork, parent) == 40);
static_assert(sizeof(GraphConCompWork) == 48);

class InterruptPace;

// The user record of the traversal callbacks.
struct GraphConCompVisit {
  GraphConCompResult* result;
  GraphConCompWork* work;
  InterruptPace* pace;  // polls the interrupt check as nodes are discovered
};

// Builds the result and the work, runs the search and releases the work. The
// result is returned whatever the run's status (in *status); null only when
// the options lack settings (0x803fc003) or the result record or its array
// cannot be had (0x803fc002). Work memory that cannot be had leaves the
// result at status -1 with 0x803fc002.
GraphConCompResult* GraphConComp_Comp(Graph* graph, const GraphLinkTable* table, const GraphConCompOptions* options,
                                      int32_t* status);

// The search on a graph, or on a link table with a non-zero method, into a
// result of the input's node count.
int32_t GraphConComp_CalcComp(Graph* graph, const GraphLinkTable* table, const GraphConCompOptions* options,
                              GraphConCompResult* result, GraphConCompWork* work);

// Frees the component array and the record; 0 always, nothing for null.
int32_t GraphConComp_FreeResult(GraphConCompResult* result);
