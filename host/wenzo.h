// The host's grid extension "wenzo": the start of a grid process, the
// information items the grid roles ask of it and the input rows of this process.
#pragma once

#include "host/extension.h"

constexpr char16_t kWenzoName[] = u"wenzo";

struct HostGrid;
struct CommEngineInterface;

// Items of slot 11.
constexpr int32_t kWenzoItemColumns = 1;
constexpr int32_t kWenzoItemProcess = 6;
constexpr int32_t kWenzoItemRowsPerRead = 22;
constexpr int32_t kWenzoItemEngine = 39;

// Item 6: the process's figures.
struct WenzoProcessInfo {
  int32_t default_threads;  // the grid roles' worker count when option 108 is 0
  int32_t reserved[4];
  int32_t rows_per_read;    // byte 20: rows per read when item 22 is negative
  int32_t reserved_tail[2];
};
static_assert(offsetof(WenzoProcessInfo, rows_per_read) == 20);
static_assert(sizeof(WenzoProcessInfo) == 32);

// Item 39: a flag and the name of the host's analytic engine (8-bit text).
struct WenzoEngineInfo {
  uint8_t flag;
  char name[63];
};
static_assert(sizeof(WenzoEngineInfo) == 64);

// Item 1: the input's columns, a list in row order.
constexpr int32_t kWenzoColumnText = 1;    // a label of `width` bytes, zero-padded
constexpr int32_t kWenzoColumnDouble = 2;  // a weight
constexpr int32_t kWenzoColumnKey = 3;     // an 8-byte link key
struct WenzoColumn {
  const WenzoColumn* next;  // null after the last
  int32_t offset;           // byte offset in the row
  int32_t width;            // bytes
  int32_t type;
  int32_t reserved;
  char16_t name[32];        // terminated
};
static_assert(offsetof(WenzoColumn, offset) == 8);
static_assert(sizeof(WenzoColumn) == 88);

// Slot 12 with code 13 and no definition: the input table's figures.
constexpr int32_t kWenzoDescribeTable = 13;
struct WenzoTableInfo {
  int32_t reserved[31];
  int32_t row_width;  // byte 124: bytes of one row
};
static_assert(offsetof(WenzoTableInfo, row_width) == 124);
static_assert(sizeof(WenzoTableInfo) == 128);

struct WenzoExtension;
// The record of an item, owned by the extension; null for an unknown item.
using WenzoItemFn = const void* (*)(WenzoExtension* extension, int32_t item);
// 0 once this process has joined the grid run.
using WenzoStartFn = int32_t (*)(WenzoExtension* extension, CommEngineInterface* record, int32_t rank, HostGrid* grid);
// A record the extension owns, for the code and an optional definition; null when it has none.
using WenzoDescribeFn = const void* (*)(WenzoExtension* extension, int32_t code, const void* definition);
// Up to `rows` input rows of this process into the buffer; the rows read,
// 0 or less at the end. A failure is reported through status (non-zero).
// Without a buffer the rows are read and dropped.
using WenzoReadRowsFn = int32_t (*)(WenzoExtension* extension, void* buffer, int32_t rows, int32_t zero,
                                    int32_t* status);

struct WenzoExtension {
  HostExtension head;     // 0 to 6
  HostSlot slots7_10[4];
  WenzoItemFn item;          // 11
  WenzoDescribeFn describe;  // 12
  WenzoStartFn start;        // 13
  WenzoReadRowsFn read_rows;  // 14
};
static_assert(offsetof(WenzoExtension, head) == 0);
static_assert(offsetof(WenzoExtension, item) == host_slot_offset(11));
static_assert(offsetof(WenzoExtension, describe) == host_slot_offset(12));
static_assert(offsetof(WenzoExtension, start) == host_slot_offset(13));
static_assert(offsetof(WenzoExtension, read_rows) == host_slot_offset(14));

inline WenzoExtension* wenzo_of(HostExtension* extension) { return reinterpret_cast<WenzoExtension*>(extension); }
