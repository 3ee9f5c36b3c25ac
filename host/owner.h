// The owner handle given to a factory; it receives the factory's failure report.
#pragma once

#include <cstdarg>

#include "host/host_types.h"

struct HostOwner;

using HostOwnerReportFn = int32_t (*)(HostOwner* owner, int64_t level, int64_t code, va_list args);

struct HostOwner {
  HostSlot slots0_6[7];
  HostOwnerReportFn report;  // 7
};
static_assert(offsetof(HostOwner, report) == host_slot_offset(7));
