// Host threads and the records that start and wait on them.
#pragma once

#include "host/host_types.h"

struct HostThread;
struct HostEvent;

using HostThreadEntryFn = int64_t (*)(void* argument);

// Start flag: the host tells the thread's start through its start event.
constexpr int64_t kHostThreadStartEvent = 0x80000000LL;

struct HostThreadStart {
  HostThreadEntryFn entry;  // word 0
  HostSlot words1_2[2];
  void* argument;           // word 3
  HostEvent* start_event;   // word 4: when given, the entry runs once a value is posted on it
  HostEvent* exit_event;    // word 5: the host posts the entry's result (or the code of an exit) on it
  int64_t flags;            // word 6
  HostSlot words7_9[3];
};
static_assert(sizeof(HostThreadStart) == 80);
static_assert(offsetof(HostThreadStart, argument) == 24);
static_assert(offsetof(HostThreadStart, start_event) == 32);
static_assert(offsetof(HostThreadStart, exit_event) == 40);
static_assert(offsetof(HostThreadStart, flags) == 48);

struct HostWaitSpec {
  int64_t count;
  HostEvent** events;
  int64_t* index_out;
  uint8_t wait_all;
  uint8_t pad[7];
  int64_t timeout_ms;  // -1: no time-out
  int64_t mode;
  int64_t words[2];  // the host's: the engine's result waits pass 1000 and 0, others zeros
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
// Ends the calling thread, which must be the thread given, with the code: the
// host posts it on the thread's exit event. Does not return.
using HostThreadExitFn = void (*)(HostThread* thread, int64_t code);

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
  HostThreadExitFn exit;                 // 27
};
static_assert(offsetof(HostThread, release) == host_slot_offset(2));
static_assert(offsetof(HostThread, ended) == 24);
static_assert(offsetof(HostThread, calling_thread) == 28);
static_assert(offsetof(HostThread, wait_multiple) == host_slot_offset(14));
static_assert(offsetof(HostThread, wait) == host_slot_offset(25));
static_assert(offsetof(HostThread, end_work) == host_slot_offset(26));
static_assert(offsetof(HostThread, exit) == host_slot_offset(27));
