// The centrality run on one graph.
#pragma once

#include <cstdint>

struct Graph;
struct GraphCentrOptions;
struct GraphCentrState;

// Checks the graph (0x82fff0d8 without one, 0x82fff0cc without its
// centrality Init flag: reported and returned, the state untouched) and the
// source list (0x803fc003, status -2, for an index outside 0 to n - 1, a
// repeat or a negative count), then with the state's status at 0 the option
// combination and the weights (a refusal is told by the status alone: -2,
// -4, -8 or -9, and the run returns 0), then runs GraphCentr_CalcMeasures
// and returns its code. The times of the whole run go into the state and
// the time line, also after a refusal. A null state is replaced by one made
// for the run, with its workspace, and freed at the end. A null source list
// means every node. 0x803fc003 without options or their settings.
int32_t GraphCentr_CalcCentrality(const Graph* graph, void* passThrough, int32_t sourceCount,
                                  const int32_t* sources, GraphCentrOptions* options, GraphCentrState* state);
