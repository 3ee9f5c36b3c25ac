// The host's utility extension "hobrint", as far as it names temporary files.
#pragma once

#include "host/extension.h"

constexpr char16_t kHobrintName[] = u"hobrint";

struct HobrintExtension;

// Called with (0, 0, -1, name out, length out, 0): 0 and a fresh UTF-16 name,
// which stays the extension's until it is freed.
using HobrintMakeTempNameFn = int32_t (*)(HobrintExtension* extension, int64_t zero1, int64_t zero2,
                                          int64_t minus_one, char16_t** name, int64_t* length, int64_t zero3);
using HobrintFreeNameFn = int32_t (*)(HobrintExtension* extension, char16_t* name);

struct HobrintExtension {
  HostExtension head;                      // 0 to 6
  HostSlot slots7_8[2];
  HobrintMakeTempNameFn make_temp_name;    // 9
  HobrintFreeNameFn free_name;             // 10
};
static_assert(offsetof(HobrintExtension, head) == 0);
static_assert(offsetof(HobrintExtension, make_temp_name) == host_slot_offset(9));
static_assert(offsetof(HobrintExtension, free_name) == host_slot_offset(10));

inline HobrintExtension* hobrint_of(HostExtension* extension) {
  return reinterpret_cast<HobrintExtension*>(extension);
}

inline int32_t hobrint_make_temp_name(HostExtension* extension, char16_t** name, int64_t* length) {
  HobrintExtension* hobrint = hobrint_of(extension);
  return hobrint->make_temp_name(hobrint, 0, 0, -1, name, length, 0);
}

inline int32_t hobrint_free_name(HostExtension* extension, char16_t* name) {
  HobrintExtension* hobrint = hobrint_of(extension);
  return hobrint->free_name(hobrint, name);
}
