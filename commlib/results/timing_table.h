// The timing table of a grid run, built through the host's output-table
// service: "Timing" with the columns Task, Time and RelTime and one row per task.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"
#include "host/plisk.h"

// RelTime of every row when the times add up to nothing.
constexpr uint64_t kTimingMissingBits = 0xFFFFD10000000000ull;

// The service of a newly loaded "plisk"; null when either is missing. The
// extension stays loaded: the tables handed out depend on it.
PliskTableService* openTimingService();

// The table of the nine task times, or null when the table or a column
// cannot be made (a half-made table is dropped).
PliskTable* buildTimingTable(PliskTableService* service, const double (&times)[kCommTasks]);
