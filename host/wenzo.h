// The host's grid extension "wenzo": the start of a grid process, the
// information items the grid roles ask of it, the input rows of this process
// and the output tables it writes.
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

// Output tables. A table is selected (slot 20, stage 6 and the table's
// number), defined (slot 12, code 13, with a definition) and then either
// written in chunks of whole rows and ended (slot 21; the end is a call with
// no buffer and 0 bytes) or handed over whole through a write request (slot
// 27), which ends it too.
constexpr int32_t kWenzoStageInput = 1;  // with 0: the input's column descriptions follow (item 1)
constexpr int32_t kWenzoStageTable = 6;  // with the table's number, 1 to 6

struct VarList;

// Rows of a write request, asked until it gives none: the next rows (at most
// its chunk) and their count; 0, or a failure code that ends the request.
using WenzoRowProducerFn = int32_t (*)(void* context, const void** rows, int64_t* count);

// A table's layout: rows are packed records of row_width bytes, each column
// at the byte position its list entry holds. A write request also names the
// table, the producer and its context.
struct WenzoTableDefinition {
  VarList* columns;
  VarList* key_columns;  // the table's second column list
  int64_t row_width;
  int32_t table;         // write requests only
  int32_t reserved28;
  WenzoRowProducerFn producer;  // write requests only
  void* context;
  int64_t reserved48[2];
};
static_assert(offsetof(WenzoTableDefinition, columns) == 0);
static_assert(offsetof(WenzoTableDefinition, key_columns) == 8);
static_assert(offsetof(WenzoTableDefinition, row_width) == 16);
static_assert(offsetof(WenzoTableDefinition, table) == 24);
static_assert(offsetof(WenzoTableDefinition, producer) == 32);
static_assert(offsetof(WenzoTableDefinition, context) == 40);
static_assert(sizeof(WenzoTableDefinition) == 64);

struct WenzoExtension;
// The record of an item, owned by the extension; null for an unknown item.
using WenzoItemFn = const void* (*)(WenzoExtension* extension, int32_t item);
// 0 once this process has joined the grid run.
using WenzoStartFn = int32_t (*)(WenzoExtension* extension, CommEngineInterface* record, int32_t rank, HostGrid* grid);
// A record the extension owns, for the code and an optional definition; null
// when it has none. With a table definition: the definition once the selected
// table takes it, null when it refuses it.
using WenzoDescribeFn = const void* (*)(WenzoExtension* extension, int32_t code, const void* definition);
// Up to `rows` input rows of this process into the buffer; the rows read,
// 0 or less at the end. A failure is reported through status (non-zero).
// Without a buffer the rows are read and dropped.
using WenzoReadRowsFn = int32_t (*)(WenzoExtension* extension, void* buffer, int32_t rows, int32_t zero,
                                    int32_t* status);

// 0 or the extension's failure code.
using WenzoStageFn = int32_t (*)(WenzoExtension* extension, int32_t stage, int32_t table);
// Whole rows of the defined table (bytes a multiple of its row width, above
// 0), or with no buffer and 0 bytes the table's end; 0 or a failure code.
using WenzoWriteFn = int32_t (*)(WenzoExtension* extension, const void* buffer, int64_t bytes);
// A defined table's rows from the request's producer; 0 or a failure code.
using WenzoWriteRequestFn = int32_t (*)(WenzoExtension* extension, const WenzoTableDefinition* request);

struct WenzoExtension {
  HostExtension head;     // 0 to 6
  HostSlot slots7_10[4];
  WenzoItemFn item;          // 11
  WenzoDescribeFn describe;  // 12
  WenzoStartFn start;        // 13
  WenzoReadRowsFn read_rows;  // 14
  HostSlot slots15_19[5];
  WenzoStageFn stage;        // 20
  WenzoWriteFn write;        // 21
  HostSlot slots22_26[5];
  WenzoWriteRequestFn write_request;  // 27
};
static_assert(offsetof(WenzoExtension, head) == 0);
static_assert(offsetof(WenzoExtension, item) == host_slot_offset(11));
static_assert(offsetof(WenzoExtension, describe) == host_slot_offset(12));
static_assert(offsetof(WenzoExtension, start) == host_slot_offset(13));
static_assert(offsetof(WenzoExtension, read_rows) == host_slot_offset(14));
static_assert(offsetof(WenzoExtension, stage) == host_slot_offset(20));
static_assert(offsetof(WenzoExtension, write) == host_slot_offset(21));
static_assert(offsetof(WenzoExtension, write_request) == host_slot_offset(27));

inline WenzoExtension* wenzo_of(HostExtension* extension) { return reinterpret_cast<WenzoExtension*>(extension); }
