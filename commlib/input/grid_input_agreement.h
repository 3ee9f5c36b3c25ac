// The grid input's agreement points: every process meets the same
// all-reduces in the same order, so that all leave the reading together with
// the same status; only the general sends the messages.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/input/grid_row_reader.h"
#include "community/state/comm_app.h"

// Input refused for widths the engine cannot take (0x803fc003 from the
// general); the driver ends the run with status -2 as for the other refusals.
constexpr int32_t kInputRefusedWidths = 6;

// Whether any process refused the layout: 0 or kInputRefusedWidths on every
// process; a failed collective gives its code.
int32_t agreeOnRowLayout(CommEngineInterface* record, const CommApp* app, bool refused);

// The reading's statuses, the total row count, and the missing, small and
// large weight flags, in that order; then the self-link count (job's switch;
// every process learns it, 0 without the switch). 0 with the totals; 4 no
// rows anywhere, 2 missing, 1 small, 3 large; a failed read anywhere: this
// process's own code, or -1 where it read well.
int32_t agreeOnGridRows(CommEngineInterface* record, const CommApp* app, int32_t status, const GridReadTally& tally,
                        int64_t* total_rows, int64_t* self_links);
