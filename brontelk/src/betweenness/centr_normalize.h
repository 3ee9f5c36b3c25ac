// The normalisations that end a betweenness and closeness run: closeness
// values from the raw sums by variant (option 210), and betweenness divided
// by the number of ordered pairs of other nodes.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrOptions;

// For each listed node (every node without a list) turns the raw sums and
// unreached counts into closeness, by variant: 0 (k - 1)^2 / (sum (n - 1))
// with k the nodes reached, the node included; 1 and 2 count an unreached
// node at the largest finite distance plus the length unit (the run's
// SearchGraph::length_unit, 1 at unit weights) or at n; 3 the harmonic sum
// over n - 1. A sum of 0 (every reached node at distance 0) gives the
// largest double. Type 0 writes the closeness array; directed graphs
// normalise in- and out-sums and write their mean as closeness. 0, or
// 0x803fc003 without a closeness array.
int32_t GraphCentr_ClosenessNormalize(int32_t n, int32_t graph_type, const GraphCentrOptions* options,
                                      double* closeness, double* in_sum, double* out_sum,
                                      const int32_t* unreached_as_target, const int32_t* unreached_as_source,
                                      double largest_distance, double length_unit, int32_t source_count,
                                      const int32_t* sources);

// Divides the listed nodes' betweenness and every link's by (n - 1)(n - 2),
// or by 1 when that is not positive.
void GraphCentr_NormalizeBetweenness(const Graph* graph, const int32_t* sources, int32_t source_count,
                                     double* node_betweenness, double* link_betweenness);
