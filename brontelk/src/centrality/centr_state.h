// The result record of a centrality run and the working storage of
// betweenness and closeness. The host may read the state directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brontelk/src/paths/path_work_head.h"

struct GraphCentrOptions;
struct Graph;
struct GraphLinkTable;
struct Queue;
struct Stack;
struct ThreadSet;

// Working storage that searches reuse from source to source. Which pointers are set depends on the
// options at creation, so a search can use only the arrays its measure asked for. All of it
// belongs to the state and is freed with it.
struct GraphCentrBrandesWork {
  GraphPathWorkHead head;  // settings, node count, Dijkstra colour, distances, heap
  Queue* queue;
  int32_t* bfs_colour;
  // Number of shortest paths per node, held as double because such counts can outgrow an integer
  // type.
  double* path_counts;
  double* dependencies;
  Stack* stack;
  // Used with the next two arrays: the offsets mark where each node's area in the entries begins,
  // and the count tells how much of that area is filled. The extra offset gives the last node's
  // area an end as well.
  int32_t* predecessor_counts;
  int32_t* predecessor_offsets;  // n + 1
  int32_t* predecessor_entries;  // 2m
  // Made for closeness as well as betweenness, unlike the predecessor lists above.
  int32_t* tree_predecessors;
  int32_t* neighbour_mark;  // clustering coefficient
  int32_t* link_work[4];    // kept for the layout; no computation uses them
  // Number of pointers in link_blocks; freeing walks exactly this many.
  int32_t link_block_count;
  int32_t link_block_reserved;
  void** link_blocks;
};
// The offsets assume 8-byte pointers. A field added, removed or moved breaks the build here
// instead of silently shifting what follows.
static_assert(offsetof(GraphCentrBrandesWork, head) == 0);
static_assert(offsetof(GraphCentrBrandesWork, queue) == 40);
static_assert(offsetof(GraphCentrBrandesWork, bfs_colour) == 48);
static_assert(offsetof(GraphCentrBrandesWork, path_counts) == 56);
static_assert(offsetof(GraphCentrBrandesWork, dependencies) == 64);
static_assert(offsetof(GraphCentrBrandesWork, stack) == 72);
static_assert(offsetof(GraphCentrBrandesWork, predecessor_counts) == 80);
static_assert(offsetof(GraphCentrBrandesWork, predecessor_offsets) == 88);
static_assert(offsetof(GraphCentrBrandesWork, predecessor_entries) == 96);
static_assert(offsetof(GraphCentrBrandesWork, tree_predecessors) == 104);
static_assert(offsetof(GraphCentrBrandesWork, neighbour_mark) == 112);
static_assert(offsetof(GraphCentrBrandesWork, link_work) == 120);
static_assert(offsetof(GraphCentrBrandesWork, link_block_count) == 152);
static_assert(offsetof(GraphCentrBrandesWork, link_blocks) == 160);
static_assert(sizeof(GraphCentrBrandesWork) == 168);

// A weighted (w) and an unweighted (u) array per selector.
struct GraphCentrState {
  // Also leads to the pool that the arrays came from and return to, so it must stay valid until
  // the state is freed.
  GraphExtSettings* settings;
  // In each pair index 0 is weighted and index 1 unweighted, and the even code belongs to index 0.
  // An array not asked for is null.
  double* eigenvector[2];           // 1100, 1101: 2n each
  int32_t* out_degree;              // 921
  int32_t* in_degree;               // 920
  double* closeness[2];             // 1102, 1103
  double* closeness_in_sum[2];      // 1104, 1105
  double* closeness_out_sum[2];     // 1106, 1107
  // These counts are made with the closeness arrays but have no code in the getters, so they are
  // read from the record itself.
  int32_t* unreached_as_target[2];
  int32_t* unreached_as_source[2];
  double* node_betweenness[2];      // 1108, 1109
  // Null also when the graph has no links.
  double* link_betweenness[2];      // 1110, 1111: m each
  double* hub[2];                   // 1112, 1113: 2n each
  double* authority[2];             // 1114, 1115: 2n each
  double* influence_first[2];       // 1118, 1119
  double* influence_second[2];      // 1120, 1121
  double* clustering;               // 1122
  double* page_rank[2];             // 1116, 1117
  // One value per weighting, stored in the record itself and so present whatever was asked for.
  double largest_distance[2];
  double cpu_seconds;               // 700
  double reserved;
  double elapsed_seconds;           // 701
  // Set to -1 at creation.
  int32_t status;                   // 500
  int32_t interrupted;
  // Null unless the state was created with work.
  GraphCentrBrandesWork* work;
  ThreadSet* threads;
};
// The host reads fields at these offsets, so a change of layout changes what it sees.
static_assert(offsetof(GraphCentrState, eigenvector) == 8);
static_assert(offsetof(GraphCentrState, out_degree) == 24);
static_assert(offsetof(GraphCentrState, in_degree) == 32);
static_assert(offsetof(GraphCentrState, closeness) == 40);
static_assert(offsetof(GraphCentrState, closeness_in_sum) == 56);
static_assert(offsetof(GraphCentrState, closeness_out_sum) == 72);
static_assert(offsetof(GraphCentrState, unreached_as_target) == 88);
static_assert(offsetof(GraphCentrState, unreached_as_source) == 104);
static_assert(offsetof(GraphCentrState, node_betweenness) == 120);
static_assert(offsetof(GraphCentrState, link_betweenness) == 136);
static_assert(offsetof(GraphCentrState, hub) == 152);
static_assert(offsetof(GraphCentrState, authority) == 168);
static_assert(offsetof(GraphCentrState, influence_first) == 184);
static_assert(offsetof(GraphCentrState, influence_second) == 200);
static_assert(offsetof(GraphCentrState, clustering) == 216);
static_assert(offsetof(GraphCentrState, page_rank) == 224);
static_assert(offsetof(GraphCentrState, largest_distance) == 240);
static_assert(offsetof(GraphCentrState, cpu_seconds) == 256);
static_assert(offsetof(GraphCentrState, elapsed_seconds) == 272);
static_assert(offsetof(GraphCentrState, status) == 280);
static_assert(offsetof(GraphCentrState, interrupted) == 284);
static_assert(offsetof(GraphCentrState, work) == 288);
static_assert(offsetof(GraphCentrState, threads) == 296);
static_assert(sizeof(GraphCentrState) == 304);

// Gives null with a bad-argument status for missing options or settings, a negative count or more
// links than int32 holds. When memory runs out after the record itself was made, the state comes
// back with an error status and still has to be freed, so test the status and not just the
// pointer.
GraphCentrState* GraphCentr_CreateStateByCounts(int32_t node_count, int64_t link_count, int32_t with_work,
                                                const GraphCentrOptions* options, int32_t* status);
// Takes both counts from the graph; the state keeps no pointer to it.
GraphCentrState* GraphCentr_CreateState(const Graph* graph, int32_t with_work, const GraphCentrOptions* options,
                                        int32_t* status);
// The same for a link table, with arrays sized for all its nodes and links together.
GraphCentrState* GraphCentr_CreateStateForGroups(const GraphLinkTable* links, int32_t with_work,
                                                 const GraphCentrOptions* options, int32_t* status);
// Accepts null and returns 0 in every case. Array pointers obtained from the getters are invalid
// afterwards.
int32_t GraphCentr_FreeState(GraphCentrState* state);

// Knows code 500 alone; any other code is a bad argument and leaves the value unchanged.
int32_t GraphCentr_GetIntResult(const GraphCentrState* state, int32_t code, int32_t* value);
int32_t GraphCentr_GetTimeResult(const GraphCentrState* state, int32_t code, double* value);
// The returned array stays the state's property and must not be freed by the caller. The status
// pointer is required.
int32_t* GraphCentr_GetIntArray(GraphCentrState* state, int32_t code, int32_t* status);
// Lengths are not returned: the caller must know from the code whether an array holds n, 2n or m
// values.
double* GraphCentr_GetArray(GraphCentrState* state, int32_t code, int32_t* status);
