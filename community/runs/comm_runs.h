// The run operations of a community instance: a host's link table, or a
// graph flattened into a table of the run's own. Algorithm 12 goes to the
// engine library, every other algorithm to the local driver.
#pragma once

#include <cstdint>

struct CommOptions;
struct CommSolution;
struct Graph;
struct GraphLinkTable;

// On a link table. Records the table's graph type as option 250 and checks
// its weights; a rejected weight leaves status 7 and returns -1. The
// engine's 7 leaves status 7 with warning 0x82fff0da and its -1 status -1,
// both returning 0. Every other failure is returned with status -2: a
// missing table (0x803fc003), an engine library that cannot be loaded (-1),
// a table the engine could not read soundly (0x803fc003), the engine's or
// the local driver's code. After a run that leaves status 0: times and
// level lines.
int32_t GraphComm_RunLinks(GraphLinkTable* table, CommOptions* options, CommSolution* solution);

// On a graph, timed as a whole: any non-zero code of GraphComm_RunGraph
// leaves status -2; a missing graph returns -1 with status -2.
int32_t GraphComm_Run(Graph* graph, CommOptions* options, CommSolution* solution);

// The graph as a link table of the graph's type, with its weights when it
// declares link attribute 60, then as a table run: a rejected weight returns
// -1 (status 7 until the caller's -2), the engine's 7 leaves status 7 and
// returns 0, every other code is returned as it is.
int32_t GraphComm_RunGraph(Graph* graph, CommOptions* options, CommSolution* solution);
