// Handles of the host's associative-map extension and of its text converter,
// as far as a node-key map releases them.
#pragma once

#include "host/host_types.h"

struct HostKeyMap;
struct HostTextConverter;

using HostKeyMapDestroyFn = int32_t (*)(HostKeyMap* map);
using HostTextConverterCloseFn = int32_t (*)(HostTextConverter* converter);

struct HostKeyMap {
  HostSlot slot0;
  HostSlot slot1;
  HostKeyMapDestroyFn destroy;  // 2
};
static_assert(offsetof(HostKeyMap, destroy) == host_slot_offset(2));

struct HostTextConverter {
  HostSlot slot0;
  HostSlot slot1;
  HostTextConverterCloseFn close;  // 2
};
static_assert(offsetof(HostTextConverter, close) == host_slot_offset(2));
