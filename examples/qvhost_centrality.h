// The example host's centrality command.
#pragma once

#include <cstdint>

#include "examples/command_line.h"
#include "frame/entry_table.h"

namespace testhost {
class FakeHost;
}

// Centrality measures of an undirected graph read from an edge list, through
// entry slot 43, printed one node per line. measures is a comma-separated
// list of degree, clustering, influence, eigenvector, pagerank, betweenness,
// closeness (null: all);
// weighted when the file gives weights. 0 when the run is done, 2 for an
// unknown measure, else 1.
int run_centrality(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* measures,
                   const RunSettings& settings);
