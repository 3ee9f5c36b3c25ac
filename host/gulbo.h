// The host's associative-map extension "gulbo". Lookup tables of fixed-size
// keys: a key is put once, and a put tells whether it was new (slot 9).
// Record maps of the grid input: a record of the value size ends with its
// key (slots 3, 5, 21), and the map's own lookup record lets a reader find a
// key without a call per key (the bucket and its chain search).
#pragma once

#include "host/extension.h"

constexpr char16_t kGulboName[] = u"gulbo";

// Zero but for three int32 at bytes 20, 24 and 28: {8, 2, 8} for a lookup
// table, {8, 2, 22} for a record map.
struct GulboMapDescription {
  uint8_t zero[20];
  int32_t words[3];
  uint8_t zero_tail[8];
};
static_assert(sizeof(GulboMapDescription) == 40);
static_assert(offsetof(GulboMapDescription, words) == 20);
constexpr int32_t kGulboLookupTableWords[3] = {8, 2, 8};
constexpr int32_t kGulboRecordMapWords[3] = {8, 2, 22};

struct GulboKeyInfo {
  int32_t width;  // bytes of a key
  int32_t kind;   // 3: int32 keys, 2: bytes
  int32_t zero;
};
static_assert(sizeof(GulboKeyInfo) == 12);

// Answers of a put; any other value is a failure.
constexpr int32_t kGulboPutNew = 0;
constexpr int32_t kGulboPutPresent = 1;

struct GulboMap;

// Flags of the lookup record.
constexpr int32_t kGulboReady = 0x2;         // lookups may run
constexpr int32_t kGulboBoundedKeys = 0x4;   // a key longer than the key length is refused
constexpr int32_t kGulboQuiet = 0x8;         // no report for a key that is too long
constexpr int32_t kGulboVariableKeys = 0x20;
constexpr int32_t kGulboLongHeader = 0x200;  // entry headers of 40 bytes, not 24
constexpr int32_t kGulboEntryHeader = 24;
constexpr int32_t kGulboLongEntryHeader = 40;
constexpr int32_t kGulboBucketBytes = 16;    // buckets begin this far into the bucket table too

// The operation tables a map's lookup record names. Each operation gets its
// own table first, as every host object does.
struct GulboKeyConverterOps;
struct GulboChainSearchOps;
struct GulboReportOps;
// Entry 4 writes a key in the map's fixed-length form (the last argument is 1).
using GulboKeyConvertFn = int32_t (*)(const GulboKeyConverterOps* table, const void* key, void* destination,
                                      int32_t one);
// Entry 15: the bucket's entry whose key matches the search record, or null.
// The search record is given from its second 8-byte word on; its first word
// holds the map.
using GulboChainSearchFn = void* (*)(const GulboChainSearchOps* table, void* bucket, void* search);
// Entry 4: told of a key longer than the key length (the whole search record).
using GulboReportLongKeyFn = void (*)(const GulboReportOps* table, void* search, const void* key, int32_t length);

struct GulboKeyConverterOps {
  HostSlot slots0_3[4];
  GulboKeyConvertFn convert;  // 4
};
static_assert(offsetof(GulboKeyConverterOps, convert) == host_slot_offset(4));
struct GulboChainSearchOps {
  HostSlot slots0_14[15];
  GulboChainSearchFn search;  // 15
};
static_assert(offsetof(GulboChainSearchOps, search) == host_slot_offset(15));
struct GulboReportOps {
  HostSlot slots0_3[4];
  GulboReportLongKeyFn report;  // 4
};
static_assert(offsetof(GulboReportOps, report) == host_slot_offset(4));

// What a reader outside the service reads of a map. Hash kinds 2 to 9 name
// the hash functions the readers share; any other kind puts every key in
// bucket 0. The bucket table starts with a uint32 mask; bucket i lies at
// 16 + 16 i. An entry's value lies header + value offset bytes into it.
struct GulboLookupRecord {
  int32_t key_length;
  int32_t flags;
  int32_t hash_kind;
  int32_t value_offset;
  const GulboKeyConverterOps* key_converter;
  const GulboChainSearchOps* chain_search;
  uint8_t* buckets;
  const GulboReportOps* report_hook;
};
static_assert(sizeof(GulboLookupRecord) == 48);
static_assert(offsetof(GulboLookupRecord, hash_kind) == 8);
static_assert(offsetof(GulboLookupRecord, value_offset) == 12);
static_assert(offsetof(GulboLookupRecord, key_converter) == 16);
static_assert(offsetof(GulboLookupRecord, chain_search) == 24);
static_assert(offsetof(GulboLookupRecord, buckets) == 32);
static_assert(offsetof(GulboLookupRecord, report_hook) == 40);

using GulboMapDestroyFn = int32_t (*)(GulboMap* map);
using GulboMapSetKeyInfoFn = int32_t (*)(GulboMap* map, const GulboKeyInfo* key_info);
using GulboMapSetSizesFn = int32_t (*)(GulboMap* map, int64_t key_size, int64_t value_size);
// Copies key and value (of the sizes set) in when the key is new.
using GulboMapPutFn = int32_t (*)(GulboMap* map, const void* key, const void* value, int64_t zero);
// Empties the map in time proportional to its entries.
using GulboMapClearFn = int32_t (*)(GulboMap* map);
// Record maps: a copy of the record goes in unless its key is present
// (kGulboPutNew, kGulboPutPresent, else a failure).
using GulboMapInsertFn = int32_t (*)(GulboMap* map, const void* record);
// The stored record with this key, or null.
using GulboMapFindFn = void* (*)(GulboMap* map, const void* key);
// Records held.
using GulboMapCountFn = int64_t (*)(GulboMap* map);

struct GulboMap {
  HostSlot slot0;
  HostSlot slot1;
  GulboMapDestroyFn destroy;         // 2
  GulboMapInsertFn insert;           // 3
  HostSlot slot4;
  GulboMapFindFn find;               // 5
  HostSlot slot6;
  GulboMapSetKeyInfoFn set_key_info;  // 7
  GulboMapSetSizesFn set_sizes;       // 8
  GulboMapPutFn put;                  // 9
  GulboMapClearFn clear;              // 10
  HostSlot slots11_20[10];
  GulboMapCountFn count;              // 21
  GulboLookupRecord lookup;           // the map's own record, behind the slots
};
static_assert(offsetof(GulboMap, destroy) == host_slot_offset(2));
static_assert(offsetof(GulboMap, set_key_info) == host_slot_offset(7));
static_assert(offsetof(GulboMap, set_sizes) == host_slot_offset(8));
static_assert(offsetof(GulboMap, put) == host_slot_offset(9));
static_assert(offsetof(GulboMap, clear) == host_slot_offset(10));
static_assert(offsetof(GulboMap, insert) == host_slot_offset(3));
static_assert(offsetof(GulboMap, find) == host_slot_offset(5));
static_assert(offsetof(GulboMap, count) == host_slot_offset(21));
static_assert(offsetof(GulboMap, lookup) == host_slot_offset(22));

struct GulboExtension;
// A new empty map, or null.
using GulboCreateMapFn = GulboMap* (*)(GulboExtension* extension, const GulboMapDescription* description,
                                       int64_t zero1, int64_t zero2);

struct GulboExtension {
  HostExtension head;           // 0 to 6
  HostSlot slots7_8[2];
  GulboCreateMapFn create_map;  // 9
};
static_assert(offsetof(GulboExtension, head) == 0);
static_assert(offsetof(GulboExtension, create_map) == host_slot_offset(9));

inline GulboExtension* gulbo_of(HostExtension* extension) { return reinterpret_cast<GulboExtension*>(extension); }
