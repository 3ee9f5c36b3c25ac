// The head shared by every entry table and every loaded host extension.
#pragma once

#include "host/host_types.h"

// Lays out the call slots that begin a host extension's table, so code holding only this pointer
// can reach them, and each call takes the extension itself as first argument.
struct HostExtension;

using HostExtensionReleaseFn = int32_t (*)(HostExtension* self);
using HostExtensionTripleFn = int32_t (*)(HostExtension* self, int64_t* a, int64_t* b, int64_t* c);
using HostExtensionTerminateFn = int32_t (*)(HostExtension* self);

// Seven slots, 0 to 6: extension tables embed this first and count on from slot 7, so resizing it
// would shift their create calls off slot 9.
struct HostExtension {
  HostSlot slot0;
  HostSlot slot1;
  HostExtensionReleaseFn release;           // 2
  HostExtensionTripleFn version;            // 3
  HostExtensionTripleFn interface_level;    // 4
  HostSlot slot5;
  HostExtensionTerminateFn terminate;       // 6
};
static_assert(offsetof(HostExtension, release) == host_slot_offset(2));
static_assert(offsetof(HostExtension, version) == host_slot_offset(3));
static_assert(offsetof(HostExtension, interface_level) == host_slot_offset(4));
static_assert(offsetof(HostExtension, terminate) == host_slot_offset(6));
