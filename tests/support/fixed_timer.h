// A timer extension whose every difference is the same fixed processor time,
// so records that time their own creation can be checked exactly.
#pragma once

#include <cstdint>

#include "host/timer.h"

struct FixedTimer : HostTimer {
  explicit FixedTimer(int64_t whole_seconds = 1, int64_t microseconds = 500000)
      : HostTimer{}, seconds(whole_seconds), micros(microseconds) {
    sample = [](HostTimer* self, HostTimerSample*) { return static_cast<FixedTimer*>(self)->sample_status; };
    difference = [](HostTimer* self, const uint8_t*, const uint8_t*, int64_t* s, int64_t* us, int64_t*) {
      *s = static_cast<FixedTimer*>(self)->seconds;
      *us = static_cast<FixedTimer*>(self)->micros;
      return int32_t{0};
    };
  }
  HostExtension* extension() { return &head; }

  int64_t seconds;
  int64_t micros;
  int32_t sample_status = 0;  // what every sample answers; the samples are left as they are
};
