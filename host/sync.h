// Host locks, events and journals.
#pragma once

#include "host/host_types.h"

struct HostLock;
struct HostEvent;
struct HostJournal;

using HostLockDestroyFn = int32_t (*)(HostLock* lock);
using HostLockAcquireFn = int32_t (*)(HostLock* lock, int64_t a, int64_t b);
using HostLockReleaseFn = int32_t (*)(HostLock* lock);

struct HostLock {
  HostSlot slot0;
  HostSlot slot1;
  HostLockDestroyFn destroy;  // 2
  HostLockAcquireFn acquire;  // 3, called with (1, 1): block until held
  HostLockReleaseFn release;  // 4
};
static_assert(offsetof(HostLock, destroy) == host_slot_offset(2));
static_assert(offsetof(HostLock, acquire) == host_slot_offset(3));
static_assert(offsetof(HostLock, release) == host_slot_offset(4));

using HostEventDestroyFn = int32_t (*)(HostEvent* event);
using HostEventTestFn = int32_t (*)(HostEvent* event, int32_t* is_set);

struct HostEvent {
  HostSlot slot0;
  HostSlot slot1;
  HostEventDestroyFn destroy;  // 2
  HostSlot slots3_5[3];
  HostEventTestFn test;        // 6: non-zero once set; never blocks or clears
};
static_assert(offsetof(HostEvent, destroy) == host_slot_offset(2));
static_assert(offsetof(HostEvent, test) == host_slot_offset(6));

using HostJournalDestroyFn = int32_t (*)(HostJournal* journal);

struct HostJournal {
  HostSlot slot0;
  HostSlot slot1;
  HostJournalDestroyFn destroy;  // 2
};
static_assert(offsetof(HostJournal, destroy) == host_slot_offset(2));

// Creation attributes passed to the kernel's create slots.
struct HostEventAttributes {
  uint8_t zero[32];
};
struct HostLockAttributes {
  uint8_t zero[24];
};
struct HostJournalAttributes {
  uint8_t zero0[16];
  int32_t capacity;  // 65536
  uint8_t zero1[12];
};
static_assert(sizeof(HostEventAttributes) == 32);
static_assert(sizeof(HostLockAttributes) == 24);
static_assert(offsetof(HostJournalAttributes, capacity) == 16);
constexpr int32_t kHostJournalCapacity = 65536;
