// Our graph holding the benchmarks' random links.
#pragma once

#include <cstdint>

#include "bench/support/random_links.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"

// An undirected graph of node_count nodes on the counting pool, holding the
// links in their order (built by Graph_CreateFromLinks), with their weights
// when they have them. `adjust`, if
// given, sets the requests a run needs before the graph is created. Any
// failure ends the benchmark: its figures would mean nothing.
Graph* graph_from_links(const RandomLinks& links, int32_t node_count, void (*adjust)(GraphBuildOptions*) = nullptr);
