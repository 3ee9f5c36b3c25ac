// Reach of one source list on one graph: every node within the hop limit of
// some source is marked, counted and weighed, and one entry per source goes
// to the work record.
#pragma once

#include <cstdint>

class CompactAdjacency;
struct Graph;
struct GraphReachOptions;
struct GraphReachWork;
struct HostPool;

// The run on a graph of the host: always returns 0, the run's status goes to
// the out-parameter; every entry's group is 0.
int64_t GraphReach_Comp(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag,
                        const GraphReachOptions* options, GraphReachWork* work, int32_t* status);
// The same run on a group's subgraph; entries carry the group label.
int32_t GraphReach_CompGroup(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag, int32_t group,
                             const GraphReachOptions* options, GraphReachWork* work);

// Scratch of a caller that runs many lists on one graph with a work record of
// its own, which nobody else reads: the reached flags then stay clear between
// runs, so a run counts the nodes it touched instead of walking all n, and
// the node weights are read once per graph. The entries are the same as
// without it; the record's reached flags end clear.
struct ReachListScratch {
  HostPool* pool;
  int32_t capacity;     // nodes the arrays hold
  int32_t flags_clear;  // 1 while every reached flag of the record is 0
  const Graph* graph;   // the graph the weights belong to; null: not read yet
  int32_t* touched;     // nodes whose flag a run set, capacity entries
  double* weights;      // capacity entries
  double total_weight;
  int32_t has_weights;
};

// Arrays for graphs of up to capacity nodes; 0 or 0x803fc002.
int32_t ReachListScratch_Init(ReachListScratch* scratch, HostPool* pool, int32_t capacity);
void ReachListScratch_Free(ReachListScratch* scratch);
// Forgets the graph's weights: call before the graph is destroyed.
inline void ReachListScratch_Unbind(ReachListScratch* scratch) { scratch->graph = nullptr; }

// GraphReach_CompGroup with the scratch (null: exactly GraphReach_CompGroup)
// and, when given, a compact adjacency of every entry, which the search then
// reads instead of the graph's adjacency: the graph's own, or the one its
// links would give (a caller may then leave them out of the graph). The
// in/out split still walks the graph's links.
int32_t GraphReach_CompGroupWith(const Graph* graph, int32_t count, const int32_t* sources, int32_t tag, int32_t group,
                                 const GraphReachOptions* options, GraphReachWork* work, ReachListScratch* scratch,
                                 const CompactAdjacency* adjacency);
