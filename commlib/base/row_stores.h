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
