// Local clustering coefficient of listed nodes, from their adjacency lists.
#pragma once

#include <cstdint>

struct Graph;
struct HostPool;

// For each listed node v (every node without a list): the number of links
// among v's neighbours, as t / (d (d - 1)) with t the neighbour pairs met
// from both sides and d the adjacency length less one for a self-link; 0
// when d is 1 or less; unlisted nodes read 0. Self-links count as
// neighbours nowhere, parallel links once per adjacency entry; the graph
// type decides which links a node lists. Each listed node's neighbour lists
// are walked, unless that would cost more than listing every triangle of a
// graph of type 0 or 2 once, which takes working arrays from the pool.
// mark is n zero-filled ints, left zero-filled. Listed indexes outside 0 to
// n - 1 are skipped. 0, 0x803fc002, or 0x803fc003 without the graph, pool,
// marks or result.
int32_t GraphCentr_Clustering(const Graph* graph, HostPool* pool, int32_t* mark, double* result, int32_t count,
                              const int32_t* sources);
