// The stand-in host's timer extension "mivlox": samples of the process's
// processor time, or of a fake processor clock that tests set.
#pragma once

#include <cstdint>

#include "host/timer.h"

namespace testhost {

class FakeHost;

// The stand-in's sample: a mark, then at byte 72 the processor time as whole
// seconds and microseconds.
struct FakeTimerSample {
  uint64_t mark;
  uint8_t unused[64];
  int64_t cpu_seconds;
  int64_t cpu_microseconds;
  uint8_t tail[32];
};
static_assert(sizeof(FakeTimerSample) == kHostTimerSampleSize);
static_assert(offsetof(FakeTimerSample, cpu_seconds) == kHostTimerCpuOffset);
static_assert(offsetof(FakeTimerSample, cpu_microseconds) == kHostTimerCpuOffset + 8);

constexpr uint64_t kFakeTimerMark = 0x786f6c76696dULL;  // "mivlox"

class FakeTimer : public HostTimer {
 public:
  explicit FakeTimer(FakeHost* host);
  static FakeTimer* of(HostTimer* timer) { return static_cast<FakeTimer*>(timer); }
  static HostExtension* load(FakeHost* host);

 private:
  static int32_t release_slot(HostExtension* self);
  static int32_t version_slot(HostExtension* self, int64_t* a, int64_t* b, int64_t* c);
  static int32_t terminate_slot(HostExtension* self);
  static int32_t sample_slot(HostTimer* timer, HostTimerSample* sample);
  static int32_t difference_slot(HostTimer* timer, const uint8_t* later_cpu, const uint8_t* earlier_cpu,
                                 int64_t* seconds, int64_t* microseconds, int64_t* third);

  FakeHost* host_;
};

}  // namespace testhost
