// Label to node number through a "gulbo" record map's own lookup record:
// the worker threads hash a label with the map's hash kind, pick its bucket
// and let the map's chain search find the entry, without a call into the
// map service per label. Only looks up; many threads may look up at once,
// each with its own search record, while nothing changes the map.
#pragma once

#include <cstdint>

#include "host/gulbo.h"

// The longest label a lookup takes.
constexpr int32_t kLabelKeyRoom = 128;

// One per thread. The lookup writes the map into the first word; the chain
// search compares with what follows: the key's length and bytes, or the
// map's fixed-length form of the key.
struct LabelSearchRecord {
  GulboMap* map;
  uint8_t key[kLabelKeyRoom + 8];
};
static_assert(sizeof(LabelSearchRecord) == 144);
static_assert(offsetof(LabelSearchRecord, key) == 8);

// Refused: no map, a map not ready, or a key the map or the search record
// cannot take (out is then left alone).
constexpr int32_t kLabelLookupRefused = 3;

// 0: the lookup ran and *out (when out is given) is the address of the
// entry's value, or null when no entry has the key.
int32_t labelHashFind(GulboMap* map, LabelSearchRecord* search, const void* key, int32_t key_length, void** out);
