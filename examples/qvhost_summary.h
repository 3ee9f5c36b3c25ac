// The example host's summary command.
#pragma once

#include "examples/command_line.h"
#include "frame/entry_table.h"

namespace testhost {
class FakeHost;
}

// The summary of an undirected graph read from an edge list through entry
// slot 33, or by group through slot 34 with a file of one group label per
// node. 0 when the run is done, else 1.
int run_summary(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* label_path,
                const RunSettings& settings);
