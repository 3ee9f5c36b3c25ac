// Loading the links of a run: on one machine the caller's link table is read
// in place (undirected links listed at both ends, every weight divided by the
// weights' unit of core/util/weight_unit.h, a table without weights weighing
// 1.0 per link), every node gets the list of its links in link
// order, the nodes are dealt to the workers by list volume, and every worker
// builds the adjacency pages of its range.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/state/comm_app.h"
#include "core/link_table/link_table.h"

// The grid roles read rows through the grid extension (see read_grid_links.h).
// 0; 7 interrupted; 0x803fc002 memory or a host object missing; 0x803fc003
// for a table the run cannot read (none, negative counts, more than 2^31 - 1
// links, a missing column, a node number outside the table); the code of a
// failed worker command. The run state's per-node arrays that outlive the
// step come from the work pool.
int32_t readLinkData(CommEngineInterface* record, int32_t role, GraphLinkTable* links, CommApp* app,
                     HostExtension* grid_extension, HostPool* work_pool);
