// Hub and authority centrality of directed graphs, weighted and unweighted.
#pragma once

#include <cstdint>

struct Graph;

// With A the adjacency matrix (row = a link's from node, column = its to
// node; link attribute 60, a missing weight counting 1.0, or 1.0 each),
// hubs are the dominant eigenvector of A·Aᵀ and authorities that of Aᵀ·A.
// Method -1 or 1: the eigen-solver, scores scaled so that the largest is
// exactly 1, into arrays of 2n doubles; any other method: the power
// iteration, unscaled, into the first n. Any array may be null. Graphs not
// of type 1 give 0x82fff0d6, reported with "hub/auth centrality". A failure
// in the weighted pair leaves the unweighted arrays unwritten, and a failed
// hub leaves the authority of its weighting unwritten. Codes: 0 (also for a
// graph without nodes), 0x82fff0d6, 0x82fff283 (reported), 0x82fff1cc, 7,
// 0x803fc002, 0x803fc003.
int32_t GraphCentr_HubAuth(const Graph* graph, int32_t printLevel, int32_t maxIterations, int32_t method,
                           double perturbation, double* weightedHub, double* unweightedHub,
                           double* weightedAuthority, double* unweightedAuthority);

// One weighting of GraphCentr_HubAuth (its method already settled), without
// its messages.
int32_t GraphCentr_HubAuthPair(const Graph* graph, double* hub, double* authority, int32_t maxIterations,
                               int32_t method, int32_t weighted, int32_t printLevel, double perturbation);
