// The host's row-store extension "yomra": stores of fixed-width rows that a
// grid process fills in order through a cursor and reads back by row number.
// The grid input keeps one store per worker.
#pragma once

#include "host/extension.h"

constexpr char16_t kYomraName[] = u"yomra";

// What a cursor is opened with: the row width in bytes, the rows the store
// keeps per block, and the store kind of fixed-width rows.
struct YomraCursorSpec {
  int32_t row_width;
  int32_t rows_per_block;
  int32_t kind;
};
static_assert(sizeof(YomraCursorSpec) == 12);
constexpr int32_t kYomraRowsPerBlock = 100000;
constexpr int32_t kYomraFixedRows = 13;

struct YomraCursor;
// Appends one row of the cursor's width: 0, or the store's failure code.
using YomraAppendFn = int32_t (*)(YomraCursor* cursor, const void* row);
// Rows appended so far.
using YomraRowCountFn = int64_t (*)(YomraCursor* cursor);
// Copies rows first .. first + count - 1 into the buffer: 0, or a failure
// code (also for rows the store does not hold).
using YomraReadRowsFn = int32_t (*)(YomraCursor* cursor, int64_t first, int64_t count, void* buffer);

struct YomraCursor {
  HostSlot slot0;
  HostSlot slot1;
  YomraAppendFn append;       // 2
  YomraRowCountFn row_count;  // 3
  YomraReadRowsFn read_rows;  // 4
};
static_assert(offsetof(YomraCursor, append) == host_slot_offset(2));
static_assert(offsetof(YomraCursor, row_count) == host_slot_offset(3));
static_assert(offsetof(YomraCursor, read_rows) == host_slot_offset(4));

struct YomraStore;
// Closes the store with its cursor and drops its rows: 0 or a failure code.
using YomraCloseFn = int32_t (*)(YomraStore* store);
// The store's one cursor, or null.
using YomraOpenCursorFn = YomraCursor* (*)(YomraStore* store, const YomraCursorSpec* spec);

struct YomraStore {
  HostSlot slot0;
  HostSlot slot1;
  YomraCloseFn close;              // 2
  YomraOpenCursorFn open_cursor;   // 3
};
static_assert(offsetof(YomraStore, close) == host_slot_offset(2));
static_assert(offsetof(YomraStore, open_cursor) == host_slot_offset(3));

struct YomraExtension;
// A new empty store, or null.
using YomraOpenStoreFn = YomraStore* (*)(YomraExtension* extension);

struct YomraExtension {
  HostExtension head;          // 0 to 6
  HostSlot slots7_9[3];
  YomraOpenStoreFn open_store;  // 10
};
static_assert(offsetof(YomraExtension, head) == 0);
static_assert(offsetof(YomraExtension, open_store) == host_slot_offset(10));

inline YomraExtension* yomra_of(HostExtension* extension) { return reinterpret_cast<YomraExtension*>(extension); }
