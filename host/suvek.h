// The host's map-iteration extension "suvek". The engine loads it with its
// other extensions at the start of every run; only the grid input iterates,
// over the records of a "gulbo" record map in the order they went in.
#pragma once

#include "host/extension.h"
#include "host/gulbo.h"

constexpr char16_t kSuvekName[] = u"suvek";

// What an iterator walks: {0, the map}.
struct SuvekIteratorSpec {
  int64_t zero;
  GulboMap* map;
};
static_assert(sizeof(SuvekIteratorSpec) == 16);
static_assert(offsetof(SuvekIteratorSpec, map) == 8);

struct SuvekIterator;
using SuvekIteratorDestroyFn = int32_t (*)(SuvekIterator* iterator);
// The first or the next stored record, or null past the last.
using SuvekIteratorStepFn = void* (*)(SuvekIterator* iterator);

struct SuvekIterator {
  HostSlot slot0;
  HostSlot slot1;
  SuvekIteratorDestroyFn destroy;  // 2
  SuvekIteratorStepFn first;       // 3
  SuvekIteratorStepFn next;        // 4
};
static_assert(offsetof(SuvekIterator, destroy) == host_slot_offset(2));
static_assert(offsetof(SuvekIterator, first) == host_slot_offset(3));
static_assert(offsetof(SuvekIterator, next) == host_slot_offset(4));

struct SuvekExtension;
// A new iterator over the map, or null.
using SuvekCreateIteratorFn = SuvekIterator* (*)(SuvekExtension* extension, const SuvekIteratorSpec* spec);

struct SuvekExtension {
  HostExtension head;  // 0 to 6
  HostSlot slots7_8[2];
  SuvekCreateIteratorFn create_iterator;  // 9
};
static_assert(offsetof(SuvekExtension, create_iterator) == host_slot_offset(9));

inline SuvekExtension* suvek_of(HostExtension* extension) { return reinterpret_cast<SuvekExtension*>(extension); }
