// The host's kernel table of services, handed to the library by its exports.
#pragma once

#include "host/extension.h"
#include "host/message_handler.h"
#include "host/owner.h"
#include "host/pool.h"
#include "host/sync.h"
#include "host/thread.h"
#include "host/trap.h"

struct HostKernel;

// System-service codes and flags.
constexpr int64_t kHostServiceClock = 16;  // out: two doubles, seconds first
constexpr int64_t kHostServiceClockFlags = 0x11800000;
constexpr int64_t kHostServiceAbort = 18;  // null out
constexpr int64_t kHostServiceAbortFlags = 0x11000000;

// Service 8 fills the host's memory-statistics block.
constexpr int64_t kHostServiceMemory = 8;
constexpr int64_t kHostServiceMemoryFlags = 0x11000000;
struct HostMemoryStatistics {
  int64_t bytes_in_use;  // every pool of the process
  int64_t reserved[7];
};
static_assert(sizeof(HostMemoryStatistics) == 64);
static_assert(offsetof(HostMemoryStatistics, bytes_in_use) == 0);

constexpr int64_t kHostOptionTypeInt64 = 3;

using HostCreateEventFn = HostEvent* (*)(HostKernel* kernel, HostEventAttributes* attributes, int64_t zero,
                                         const char* name);
using HostCreateLockFn = HostLock* (*)(HostKernel* kernel, HostLockAttributes* attributes, int64_t zero,
                                       const char* name);
using HostCreateJournalFn = HostJournal* (*)(HostKernel* kernel, HostJournalAttributes* attributes,
                                             int64_t zero, const char* name);
using HostCreatePoolFn = HostPool* (*)(HostKernel* kernel, HostPoolOptions* options, HostOwner* owner,
                                       const char* name);
using HostLoadExtensionFn = HostExtension* (*)(HostKernel* kernel, const char16_t* name, int64_t length,
                                               HostOwner* owner);
using HostCreateThreadFn = HostThread* (*)(HostKernel* kernel, HostThreadStart* start, HostJournal* journal,
                                           const char* name);
using HostCurrentThreadFn = HostThread* (*)(HostKernel* kernel);
using HostOptionExistsFn = uint8_t (*)(HostKernel* kernel, const char16_t* key, int64_t length);
using HostGetOptionFn = int32_t (*)(HostKernel* kernel, const char16_t* key, int64_t length, int64_t type,
                                    void* value, int64_t* size);
using HostSystemServiceFn = int32_t (*)(int64_t code, void* out, int64_t flags);
// The formatting context of slot 15: no object, no flags.
struct HostFormatContext {
  void* object;
  int64_t flags;
};
static_assert(sizeof(HostFormatContext) == 16);
// Formats a UTF-16 format of the given length with the arguments (%d reads an
// int64, %s a UTF-16 text, %lf a double) into the buffer: at most capacity - 1
// units and a terminator, the units written in length; 0 or a failure code.
using HostFormatTextFn = int32_t (*)(HostKernel* kernel, HostFormatContext context, const char16_t* format,
                                     int64_t format_length, char16_t* buffer, int64_t capacity, int64_t* length,
                                     int64_t zero, va_list args);

struct HostKernel {
  HostSlot slot0;
  HostSlot slot1;
  HostCreateEventFn create_event;      // 2
  HostCreateLockFn create_lock;        // 3
  HostSlot slot4;
  HostCreateJournalFn create_journal;  // 5
  HostCreatePoolFn create_pool;        // 6
  HostSlot slots7_8[2];
  HostLoadExtensionFn load_extension;  // 9
  HostCreateThreadFn create_thread;    // 10
  HostCurrentThreadFn current_thread;  // 11
  HostSlot slot12;
  HostOptionExistsFn option_exists;    // 13
  HostGetOptionFn get_option;          // 14
  HostFormatTextFn format_text;        // 15
  HostSlot slots16_32[17];
  HostSystemServiceFn system_service;  // 33
  HostThread* default_thread;          // 34: waits on a null calling thread fall back to it
};
static_assert(offsetof(HostKernel, create_event) == host_slot_offset(2));
static_assert(offsetof(HostKernel, create_lock) == host_slot_offset(3));
static_assert(offsetof(HostKernel, create_journal) == host_slot_offset(5));
static_assert(offsetof(HostKernel, create_pool) == host_slot_offset(6));
static_assert(offsetof(HostKernel, load_extension) == host_slot_offset(9));
static_assert(offsetof(HostKernel, create_thread) == host_slot_offset(10));
static_assert(offsetof(HostKernel, current_thread) == host_slot_offset(11));
static_assert(offsetof(HostKernel, option_exists) == host_slot_offset(13));
static_assert(offsetof(HostKernel, get_option) == host_slot_offset(14));
static_assert(offsetof(HostKernel, format_text) == host_slot_offset(15));
static_assert(offsetof(HostKernel, system_service) == host_slot_offset(33));
static_assert(offsetof(HostKernel, default_thread) == host_slot_offset(34));
