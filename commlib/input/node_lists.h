// The step that the soloist and every captain end the input with: each of
// this process's nodes gets the list of its links in link order (undirected
// links at both ends), the nodes are dealt to the workers by list volume,
// node weights and the total weight are summed, and every worker builds the
// adjacency pages of its range. Node numbers index the lists relative to
// this process's first node.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/input/phase_lines.h"
#include "community/state/comm_app.h"
#include "core/link_table/link_table.h"

// Links between two interrupt polls of the list fill.
constexpr int32_t kReadPollLinks = 1000000;

// The run state holds the link arrays and, on a captain, its first node,
// node count and row count. 0; 7 interrupted; 0x803fc002 memory; the code
// of a failed worker command. With option 249 the soloist hands the table's
// columns back to the table's pool (links null: nothing to hand back).
int32_t buildNodeLists(CommEngineInterface* record, GraphLinkTable* links, CommApp* app, HostPool* read_pool,
                       HostPool* work_pool, PhaseLines& lines);
