// The wait record of the engine's waits on several host objects: no
// time-out, and the mode and pacing words the host reads for them.
#pragma once

#include <cstdint>

#include "host/thread.h"

constexpr int64_t kEngineWaitMode = 6;
constexpr int64_t kEngineWaitPacing = 1000;

inline HostWaitSpec EngineWait_Spec(int64_t count, HostEvent** events, int64_t* signalled, bool wait_all) {
  HostWaitSpec spec{};
  spec.count = count;
  spec.events = events;
  spec.index_out = signalled;
  spec.wait_all = wait_all ? 1 : 0;
  spec.timeout_ms = -1;
  spec.mode = kEngineWaitMode;
  spec.words[0] = kEngineWaitPacing;
  return spec;
}
