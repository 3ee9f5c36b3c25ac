// The example host's reach command.
#pragma once

#include "examples/command_line.h"
#include "frame/entry_table.h"

namespace testhost {
class FakeHost;
}

// Reach of one source list on an undirected graph read from an edge list,
// through entry slots 35, 39 and 36 of a reach instance; with a label file
// (one group label per node), within the groups on worker threads through
// slot 37. 0 when the run is done, 2 for a bad source list or hop limit, else 1.
int run_reach(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* source_text,
              const char* hop_text, const char* label_path, const RunSettings& settings);
