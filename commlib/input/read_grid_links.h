// The grid roles' branch of the link input: captains read their rows through
// the grid extension into the workers' row stores, and every process agrees
// on the layout, the reading's statuses and the weights.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/state/comm_app.h"

// 0 once the links are read; 1 to 5 and kInputRefusedWidths for input that
// every process refuses alike; -1 a failed read, append or map call; -2 no
// row-store extension; 0x803fc002 memory or a host object missing; a failed
// collective's code.
int32_t readGridLinks(CommEngineInterface* record, CommApp* app, HostExtension* grid_extension, HostPool* work_pool,
                      HostPool* read_pool);
