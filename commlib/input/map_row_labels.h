// Worker commands of the grid input that turn a worker's rows into link
// arrays: from and to labels to node numbers through the run's label map,
// weights divided by their unit, keys copied; to-labels that name no
// node are collected in the worker's new-label buffer until they are
// numbered. Each worker writes only its own rows, at their numbers in the
// captain's row order (RowStores_RowNumber).
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// New-label buffer growth, in labels.
constexpr int32_t kNewLabelChunk = 10000;

// Command 5: 0; -1 a from label not in the map or a failed lookup or read;
// 0x803fc002 when the new-label buffer cannot grow.
int32_t mapRowLabels(CommWorker* worker);
// Command 6: fills every to number left at -1; 0, or -1 for a to label
// still not in the map or a failed lookup or read.
int32_t mapNewToLabels(CommWorker* worker);
