// The measure sequence of a centrality run on one graph.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrOptions;
struct GraphCentrState;

// Every measure the options select, in the fixed order: eigenvector, hub and
// authority, page rank, degree, clustering coefficient, influence,
// betweenness with closeness (weighted before unweighted), closeness alone;
// each reported with its time and memory and followed by an interrupt poll.
// Degree, clustering and influence cover the listed nodes (a null list: all
// nodes; the list is the caller's to check), the spectral measures the whole
// graph. The pass-through record is not read. The outcome is the state's
// status: unchanged (0) when every measure ran, 7 after an interruption
// (with 0x82fff0da and the state's flag; earlier results stay), -1 for a
// combination the graph cannot take, -20 without convergence, -21 for a
// dominant eigenvalue that is not unique, -2 for any other failure, whose
// code is returned; 0 otherwise.
int32_t GraphCentr_CalcMeasures(const Graph* graph, void* passThrough, GraphCentrState* state,
                                GraphCentrOptions* options, int32_t sourceCount, const int32_t* sources);
