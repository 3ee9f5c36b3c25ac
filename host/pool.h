// Host memory pool: destroying it frees every block.
#pragma once

#include "host/host_types.h"

// Lays out the host's pool object as a table of function pointers, each taking the pool itself as
// first argument. Slot positions are the contract with the host, so the unnamed slots must stay as
// padding.
struct HostPool;

// Bit 31 held as a positive int64 to match the flags parameters; passed through an int32_t it
// would turn negative and sign-extend into the upper half.
constexpr int64_t kHostAllocZeroed = 0x80000000LL;

struct HostPoolOptions {
  int32_t flags;  // 1 for every pool of this system
  int32_t reserved0;
  int64_t reserved1;
  int64_t reserved2;
};
static_assert(sizeof(HostPoolOptions) == 24);
static_assert(offsetof(HostPoolOptions, flags) == 0);

using HostPoolDestroyFn = int32_t (*)(HostPool* pool);
using HostPoolAllocFn = void* (*)(HostPool* pool, int64_t size, int64_t flags);
using HostPoolFreeFn = int32_t (*)(HostPool* pool, void* block);
using HostPoolReallocFn = void* (*)(HostPool* pool, void* block, int64_t size, int64_t flags);
using HostPoolUsageFn = int32_t (*)(HostPool* pool, int64_t* first, int64_t* second);

struct HostPool {
  HostSlot slot0;
  HostSlot slot1;
  HostPoolDestroyFn destroy;     // 2
  HostPoolAllocFn allocate;      // 3
  HostPoolFreeFn free;           // 4
  HostPoolReallocFn reallocate;  // 5
  HostSlot slot6;
  HostPoolUsageFn get_usage;     // 7
};
static_assert(offsetof(HostPool, destroy) == host_slot_offset(2));
static_assert(offsetof(HostPool, allocate) == host_slot_offset(3));
static_assert(offsetof(HostPool, free) == host_slot_offset(4));
static_assert(offsetof(HostPool, reallocate) == host_slot_offset(5));
static_assert(offsetof(HostPool, get_usage) == host_slot_offset(7));
// Eight slots of 8 bytes: get_usage, in slot 7, starts at byte 56 and ends the table.
static_assert(sizeof(HostPool) == 64);
