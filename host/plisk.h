// The host's output-table extension "plisk", as far as the timing table of a
// grid run goes: a table service that makes a table of text and double
// columns, fills it row by row, serialises it to bytes and rebuilds it from
// them. A table handed to a caller lives on in the service.
#pragma once

#include "host/extension.h"

constexpr char16_t kPliskName[] = u"plisk";

// Column types.
constexpr int32_t kPliskColumnText = 1;
constexpr int32_t kPliskColumnDouble = 2;

// The description of a table service: 1, then zeros.
struct PliskServiceSpec {
  int32_t version;
  int32_t zero[15];
};
static_assert(sizeof(PliskServiceSpec) == 64);

struct PliskTable;
struct PliskTableService;

using PliskCreateTableFn = PliskTable* (*)(PliskTableService* service, const char16_t* name, const char16_t* label);
using PliskAddColumnFn = int32_t (*)(PliskTable* table, const char16_t* name, int32_t type, int32_t length);
using PliskDropTableFn = int32_t (*)(PliskTable* table);
using PliskSetTextFn = int32_t (*)(PliskTable* table, int32_t column, const char16_t* text);
using PliskSetDoubleFn = int32_t (*)(PliskTable* table, int32_t column, double value);
using PliskAppendRowFn = int32_t (*)(PliskTable* table);
// The table as bytes of the service's own form, to be freed through it.
using PliskSerialiseFn = int32_t (*)(PliskTable* table, void** bytes, int64_t* length);
using PliskAllocateFn = void* (*)(PliskTableService* service, int64_t length);
using PliskFreeFn = int32_t (*)(PliskTableService* service, void* bytes);
// A table rebuilt from serialised bytes; null for bytes that are not one.
using PliskRebuildFn = PliskTable* (*)(PliskTableService* service, const void* bytes, int64_t length);

struct PliskTableService {
  HostSlot slots0_1[2];
  PliskCreateTableFn create_table;  // 2
  PliskAddColumnFn add_column;      // 3
  PliskDropTableFn drop_table;      // 4
  PliskSetTextFn set_text;          // 5
  PliskSetDoubleFn set_double;      // 6
  PliskAppendRowFn append_row;      // 7
  PliskSerialiseFn serialise;       // 8
  PliskAllocateFn allocate;         // 9
  PliskFreeFn free;                 // 10
  PliskRebuildFn rebuild;           // 11
};
static_assert(offsetof(PliskTableService, create_table) == host_slot_offset(2));
static_assert(offsetof(PliskTableService, rebuild) == host_slot_offset(11));

struct PliskExtension;
// The table service, or null.
using PliskOpenServiceFn = PliskTableService* (*)(PliskExtension* extension, const PliskServiceSpec* spec);

struct PliskExtension {
  HostExtension head;                  // 0 to 6
  HostSlot slots7_8[2];
  PliskOpenServiceFn open_table_service;  // 9
};
static_assert(offsetof(PliskExtension, open_table_service) == host_slot_offset(9));

inline PliskExtension* plisk_of(HostExtension* extension) { return reinterpret_cast<PliskExtension*>(extension); }
