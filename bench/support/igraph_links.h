// The benchmarks' random links as an igraph graph, for the reference runs.
#pragma once

#include <igraph.h>

#include "bench/support/random_links.h"

// Any igraph failure ends the benchmark: its figures would mean nothing.
void igraph_check(igraph_error_t error);

// An igraph graph of node_count nodes holding links in their order,
// undirected unless asked otherwise.
void igraph_from_links(igraph_t* graph, const RandomLinks& links, int32_t node_count, bool directed = false);
