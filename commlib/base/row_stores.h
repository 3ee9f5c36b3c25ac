// The workers' row stores of the grid input: one "yomra" store and its cursor
// per worker, kept in the worker record (input reader and reader context).
// The input fills them on the driver's thread; a worker reads only its own.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"
#include "host/yomra.h"

// A store and cursor of fixed rows of row_width bytes for each of the
// `workers` records: 0, or 0x803fc002 (the stores opened so far stay open
// for RowStores_Close).
int32_t RowStores_Open(HostExtension* yomra, CommWorker* workers, int32_t count, int32_t row_width);
// Closes every store still open and clears the records' fields.
void RowStores_Close(CommWorker* workers, int32_t count);

inline YomraCursor* RowStores_Cursor(const CommWorker* worker) {
  return static_cast<YomraCursor*>(worker->reader_context);
}
// One row through the worker's cursor: 0 or the store's failure code.
inline int32_t RowStores_Append(CommWorker* worker, const void* row) {
  YomraCursor* cursor = RowStores_Cursor(worker);
  return cursor->append(cursor, row);
}
// Rows in the worker's store; 0 without one.
inline int64_t RowStores_Count(const CommWorker* worker) {
  YomraCursor* cursor = RowStores_Cursor(worker);
  return cursor != nullptr ? cursor->row_count(cursor) : 0;
}
// Rows first .. first + count - 1 of the worker's store: 0 or the store's code.
inline int32_t RowStores_Read(CommWorker* worker, int64_t first, int64_t count, void* buffer) {
  YomraCursor* cursor = RowStores_Cursor(worker);
  return cursor->read_rows(cursor, first, count, buffer);
}

// A captain deals its rows to the `count` stores one at a time, row r to
// store r mod count, so that a row's number in the captain's order follows
// from its store and position whatever the batches and the thread count:
// the i-th row of worker k's store is row k + i * count. Nodes and links are
// numbered in that order.
inline int32_t RowStores_Deal(CommWorker* workers, int32_t count, int64_t row, const void* bytes) {
  return RowStores_Append(&workers[row % count], bytes);
}
// Each worker's start index: the number of its store's first row.
inline void RowStores_SetStartIndexes(CommWorker* workers, int32_t count) {
  for (int32_t k = 0; k < count; ++k) workers[k].start_index = k;
}
// The captain's row number of the i-th row of a worker's store, of `count` stores.
inline int64_t RowStores_RowNumber(const CommWorker* worker, int64_t i, int32_t count) {
  return worker->start_index + i * count;
}
// The captain's row r: 0 or the store's code.
inline int32_t RowStores_ReadDealt(CommWorker* workers, int32_t count, int64_t row, void* buffer) {
  return RowStores_Read(&workers[row % count], row / count, 1, buffer);
}
