// Host threads and the records that start and wait on them.
#pragma once

#include "host/host_types.h"

struct HostThread;
struct HostEvent;

using HostThreadEntryFn = int64_t (*)(void* argument);

struct HostThreadStart {
  HostThreadEntryFn entry;  // word 0
  HostSlot words1_2[2];
  void* argument;           // word 3
  HostSlot word4;
  HostEvent* exit_event;    // word 5, set by the host when the entry returns
  HostSlot words6_9[4];
};
static_assert(sizeof(HostThreadStart) == 80);
static_assert(offsetof(HostThreadStart, argument) == 24);
static_assert(offsetof(HostThreadStart, exit_event) == 40);

struct HostWaitSpec {
  int64_t count;
  HostEvent** events;
  int64_t* index_out;
  uint8_t wait_all;
  uint8_t pad[7];
  int64_t timeout_ms;  // -1: no time-out
  int64_t mode;
  int64_t zero[2];
};
static_assert(sizeof(HostWaitSpec) == 64);
static_assert(offsetof(HostWaitSpec, timeout_ms) == 32);

using HostThreadReleaseFn = int32_t (*)(HostThread* thread);
// Waits on count objects; writes how many were found set. A negative time-out waits forever.
// The status of a wait that timed out, or failed, is the host's own: callers rely on the count alone.
using HostThreadWaitMultipleFn = int32_t (*)(HostThread* thread, int64_t count, void** objects,
                                             int64_t* signalled, uint8_t wait_all, int32_t timeout_ms);
using HostThreadWaitFn = int32_t (*)(HostThread* thread, HostWaitSpec* spec);
using HostThreadEndWorkFn = int32_t (*)(HostThread* thread, int64_t a, int64_t b);

struct HostThread {
  HostSlot slot0;
  HostSlot slot1;
  HostThreadReleaseFn release;           // 2
  int32_t ended;                         // byte 24: 1 once the entry returned
  int32_t calling_thread;                // byte 28: 1 on the host's calling thread
  HostSlot slots4_13[10];
  HostThreadWaitMultipleFn wait_multiple;  // 14
  HostSlot slots15_24[10];
  HostThreadWaitFn wait;                 // 25: 0 when all are set
  HostThreadEndWorkFn end_work;          // 26
};
static_assert(offsetof(HostThread, release) == host_slot_offset(2));
static_assert(offsetof(HostThread, ended) == 24);
static_assert(offsetof(HostThread, calling_thread) == 28);
static_assert(offsetof(HostThread, wait_multiple) == host_slot_offset(14));
static_assert(offsetof(HostThread, wait) == host_slot_offset(25));
static_assert(offsetof(HostThread, end_work) == host_slot_offset(26));
