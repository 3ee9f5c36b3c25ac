// The host's associative-map extension "gulbo", as far as lookup tables of
// fixed-size keys go: a key is put once, and a put tells whether it was new.
// Map slots 3, 5 and 21 are the grid input's.
#pragma once

#include "host/extension.h"

constexpr char16_t kGulboName[] = u"gulbo";

// Zero but for three int32 at bytes 20, 24 and 28.
struct GulboMapDescription {
  uint8_t zero[20];
  int32_t words[3];
  uint8_t zero_tail[8];
};
static_assert(sizeof(GulboMapDescription) == 40);
static_assert(offsetof(GulboMapDescription, words) == 20);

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

using GulboMapDestroyFn = int32_t (*)(GulboMap* map);
using GulboMapSetKeyInfoFn = int32_t (*)(GulboMap* map, const GulboKeyInfo* key_info);
using GulboMapSetSizesFn = int32_t (*)(GulboMap* map, int64_t key_size, int64_t value_size);
// Copies key and value (of the sizes set) in when the key is new.
using GulboMapPutFn = int32_t (*)(GulboMap* map, const void* key, const void* value, int64_t zero);
// Empties the map in time proportional to its entries.
using GulboMapClearFn = int32_t (*)(GulboMap* map);

struct GulboMap {
  HostSlot slot0;
  HostSlot slot1;
  GulboMapDestroyFn destroy;         // 2
  HostSlot slots3_6[4];
  GulboMapSetKeyInfoFn set_key_info;  // 7
  GulboMapSetSizesFn set_sizes;       // 8
  GulboMapPutFn put;                  // 9
  GulboMapClearFn clear;              // 10
};
static_assert(offsetof(GulboMap, destroy) == host_slot_offset(2));
static_assert(offsetof(GulboMap, set_key_info) == host_slot_offset(7));
static_assert(offsetof(GulboMap, set_sizes) == host_slot_offset(8));
static_assert(offsetof(GulboMap, put) == host_slot_offset(9));
static_assert(offsetof(GulboMap, clear) == host_slot_offset(10));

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
