// The grid input's row shuffle: before labels are numbered, every captain's
// rows move to the captain that the hash of their from label selects
// (row_destination.h), so that all rows of one from label sit on one
// captain; each captain sorts what it received (command 25 on at most 8
// workers, then the merge of the sorted chunks) and deals the rows back one
// at a time into new row stores of its workers. Every process, the general
// with no rows, makes the same grid calls in the same order. Transfers are
// sized in 64 bits and cut into passes in which no process receives more
// than INT32_MAX bytes. Failures are agreed over the grid, so every process
// returns the same status.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct HostExtension;

// Rows above this width are not sorted here.
constexpr int32_t kShuffleMaxRowWidth = 256;
// Workers that sort at most, whatever the thread count.
constexpr int32_t kShuffleSortWorkers = 8;

// The run state gives the role, the grid words (from- and to-label widths),
// the workers with their row stores, the debug level and the message path.
// 0, with *new_local_rows the rows now in this captain's stores (0 on the
// general) and each worker's first row number in its start index;
// 0x803fc002 (pool, block or row store refused, or more than INT32_MAX rows
// for one captain); 0x803fc003 (widths that do not fit the rows); 7
// (interrupt); -2 (a worker ended abnormally); -1 (a row store that does not
// hold the rows it counts); a failed append's status; a failed grid call's code.
int32_t shuffleRawData(CommApp* app, HostExtension* yomra, int32_t row_width, int32_t captains, int64_t local_rows,
                       int64_t* new_local_rows);
// The same with passes cut at pass_bytes received per process instead of
// INT32_MAX (at least one row per sender and pass).
int32_t shuffleRawDataInPasses(CommApp* app, HostExtension* yomra, int32_t row_width, int32_t captains,
                               int64_t local_rows, int64_t pass_bytes, int64_t* new_local_rows);
