// Dijkstra's single-source shortest paths over link weights, with a table of
// optional callbacks through which betweenness and closeness observe the
// search and a caller may end it early.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/paths/traversal_callbacks.h"
#include "host/host_report.h"

struct Graph;
struct GraphExtSettings;

// Optional callbacks (null = absent), in slot order. Only the finish
// callback's result counts: 2 ends the search with status 0.
struct GraphShortPathVisitor {
  GraphNodeVisitFn initialize;        // every node in index order, while the arrays are initialised
  GraphNodeVisitFn discover;          // a node is first reached (colour 0 to 1), and the source
  GraphNodeVisitFn examine;           // a node is taken from the heap, before its links are scanned
  GraphNodeVisitFn finish;            // its links are scanned and it is coloured 2
  GraphLinkVisitFn edge_relaxed;      // the link shortens the best path to its far end
  GraphLinkVisitFn edge_not_relaxed;  // it does not (equal-length paths come here)
};
static_assert(offsetof(GraphShortPathVisitor, initialize) == 0);
static_assert(offsetof(GraphShortPathVisitor, discover) == 8);
static_assert(offsetof(GraphShortPathVisitor, examine) == 16);
static_assert(offsetof(GraphShortPathVisitor, finish) == 24);
static_assert(offsetof(GraphShortPathVisitor, edge_relaxed) == 32);
static_assert(offsetof(GraphShortPathVisitor, edge_not_relaxed) == 40);
static_assert(sizeof(GraphShortPathVisitor) == 48);

// Messages (level 4) and statuses of the weight checks.
constexpr HostCode kMessageNegativeWeight{0x82fff0f8u};    // no argument
constexpr HostCode kMessageWeightTooLarge{0x82fff0fau};    // the limit (double)
constexpr HostCode kMessageWeight2TooLarge{0x82fff0fbu};   // the limit (double)
constexpr HostCode kMessageWeightMissing{0x82fff102u};     // no argument
constexpr HostCode kMessageWeight2Missing{0x82fff103u};    // no argument

// Lengths: link attribute 60, or with second_weight set attribute 61 falling
// back to 60; a missing value counts 1.0. dist2, when given, measures the same
// paths in attribute 61 (falling back to 60). On type-2 graphs only out-links
// are followed. The arrays have n entries and are written only when the checks
// pass and the heap is had. Without a finish callback and with a user record,
// the record is taken to begin with a GraphPathWorkHead, whose heap (when set)
// is cleared and used instead of a new one from the settings' pool.
//
// Status: 0 (also when finish ends the search); 0x82fff0cc without
// GraphShortPath_DijkInit; 0x82fff0f8 for a negative weight (attribute 60, and
// 61 when second_weight is set); the weight-check codes above; 0x803fc003 for
// a missing graph, settings or array, a source outside 0 to n - 1 or a reused
// heap of fewer than n entries; 0x803fc002 when no heap can be made.
int32_t GraphShortPath_DijkstraMem(const Graph* graph, const GraphShortPathVisitor* visitor,
                                   GraphExtSettings* settings, int32_t second_weight, int32_t check_second_weights,
                                   int32_t source, int32_t* colour, int32_t* pred, double* dist, double* dist2,
                                   void* user);

// The checks GraphShortPath_DijkstraMem makes before it writes anything: the
// Init flag, then the weights, each refusal with its message and code as
// above; 0 when the search may run. Drivers that search over a compact
// adjacency make them once per run. Null settings give 0x803fc003 after the
// Init check.
int32_t GraphShortPath_CheckDijkstra(const Graph* graph, GraphExtSettings* settings, int32_t second_weight,
                                     int32_t check_second_weights);
