// Numbering the grid's nodes: each captain finds the distinct from-labels of
// its rows in its row order, the captains' labels are numbered in rank order
// and shared with every process, and each captain maps every label to its
// number. The mean row weight is agreed on the way.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/input/grid_row_reader.h"
#include "commlib/input/phase_lines.h"
#include "community/state/comm_app.h"

// Fills the node count, the per-rank node counts and offsets, this process's
// first node and node count, every node's label (work pool), the mean link
// weight and, on captains, `label2id`. 0; 5 (every process) when a from
// label is held by two captains; -1 a failed map call; 0x803fc002 memory; a
// failed collective's code.
int32_t numberGridLabels(CommEngineInterface* record, CommApp* app, const GridReadTally& tally, int64_t total_rows,
                         HostPool* read_pool, HostPool* work_pool, PhaseLines& lines);
