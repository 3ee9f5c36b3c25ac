// Host locks, events and journals.
#pragma once

#include <cstdarg>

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
// An event carries int64 values: a post queues one and sets the event.
using HostEventPostFn = int32_t (*)(HostEvent* event, int64_t value);
// Takes the oldest value: 0 when one was taken, non-zero (nothing written) when none waits.
using HostEventTryGetFn = int32_t (*)(HostEvent* event, int64_t* value);
// Clears the set state once no value waits; a value still waiting keeps the event set.
using HostEventResetFn = int32_t (*)(HostEvent* event);

struct HostEvent {
  HostSlot slot0;
  HostSlot slot1;
  HostEventDestroyFn destroy;  // 2
  HostEventPostFn post;        // 3
  HostEventTryGetFn try_get;   // 4
  HostEventResetFn reset;      // 5
  HostEventTestFn test;        // 6: non-zero once set; never blocks or clears
};
static_assert(offsetof(HostEvent, destroy) == host_slot_offset(2));
static_assert(offsetof(HostEvent, post) == host_slot_offset(3));
static_assert(offsetof(HostEvent, try_get) == host_slot_offset(4));
static_assert(offsetof(HostEvent, reset) == host_slot_offset(5));
static_assert(offsetof(HostEvent, test) == host_slot_offset(6));

using HostJournalDestroyFn = int32_t (*)(HostJournal* journal);
// Formats a UTF-16 format (C conversions; %d and %s read int64 and UTF-16
// texts) with the argument list into at most capacity units, the last
// written one a terminating zero; writes the units before it.
using HostJournalFormatFn = int32_t (*)(HostJournal* journal, const char16_t* format, int64_t zero,
                                        char16_t* buffer, int64_t capacity, int64_t* length, va_list args);

struct HostJournal {
  HostSlot slot0;
  HostSlot slot1;
  HostJournalDestroyFn destroy;  // 2
  HostJournalFormatFn format;    // 3
};
static_assert(offsetof(HostJournal, destroy) == host_slot_offset(2));
static_assert(offsetof(HostJournal, format) == host_slot_offset(3));

// Creation attributes passed to the kernel's create slots.
struct HostEventAttributes {
  uint8_t zero[32];
};
struct HostLockAttributes {
  uint8_t zero[24];
};
struct HostJournalAttributes {
  uint8_t zero0[16];
  int32_t capacity;       // 65536
  int32_t text_capacity;  // bytes of text the journal keeps; 0: the host's choice
  uint8_t zero1[8];
};
static_assert(sizeof(HostEventAttributes) == 32);
static_assert(sizeof(HostLockAttributes) == 24);
static_assert(offsetof(HostJournalAttributes, capacity) == 16);
static_assert(offsetof(HostJournalAttributes, text_capacity) == 20);
constexpr int32_t kHostJournalCapacity = 65536;
