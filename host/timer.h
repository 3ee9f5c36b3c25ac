// The host's performance-timer extension "mivlox": samples of processor time
// and the difference of two samples.
#pragma once

#include "host/extension.h"

constexpr char16_t kHostTimerName[] = u"mivlox";

// A sample is opaque to the system; only the place of its processor-time part matters.
constexpr std::size_t kHostTimerSampleSize = 120;
constexpr std::size_t kHostTimerCpuOffset = 72;

struct HostTimerSample {
  uint8_t head[kHostTimerCpuOffset];
  uint8_t cpu[kHostTimerSampleSize - kHostTimerCpuOffset];  // the difference reads from here
};
static_assert(sizeof(HostTimerSample) == kHostTimerSampleSize);
static_assert(offsetof(HostTimerSample, cpu) == kHostTimerCpuOffset);

struct HostTimer;

using HostTimerSampleFn = int32_t (*)(HostTimer* timer, HostTimerSample* sample);
// Whole seconds and microseconds (0 to 999999) of processor time from earlier to later;
// both pointers address the cpu part of a sample. The third output is the host's own.
using HostTimerDifferenceFn = int32_t (*)(HostTimer* timer, const uint8_t* later_cpu, const uint8_t* earlier_cpu,
                                          int64_t* seconds, int64_t* microseconds, int64_t* third);

struct HostTimer {
  HostExtension head;               // 0 to 6
  HostSlot slots7_13[7];
  HostTimerSampleFn sample;          // 14
  HostTimerDifferenceFn difference;  // 15
};
static_assert(offsetof(HostTimer, head) == 0);
static_assert(offsetof(HostTimer, sample) == host_slot_offset(14));
static_assert(offsetof(HostTimer, difference) == host_slot_offset(15));

// The timer behind an extension handle loaded by the name above.
inline HostTimer* host_timer_of(HostExtension* extension) { return reinterpret_cast<HostTimer*>(extension); }
