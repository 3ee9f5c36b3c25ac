// Processor and elapsed seconds of a run: processor time from the timer
// extension of the settings, elapsed time from the host clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/timer.h"

struct GraphExtSettings;

struct Stopwatch {
  GraphExtSettings* settings;
  double scale;              // 1000000.0, the divisor of the timer's microseconds
  double processor_seconds;  // the last processor reading
  HostTimerSample start_sample;
  HostTimerSample current_sample;
  double real_start;
  double real_now;
  double real_elapsed;
};
static_assert(offsetof(Stopwatch, settings) == 0);
static_assert(offsetof(Stopwatch, scale) == 8);
static_assert(offsetof(Stopwatch, processor_seconds) == 16);
static_assert(offsetof(Stopwatch, start_sample) == 24);
static_assert(offsetof(Stopwatch, current_sample) == 144);
static_assert(offsetof(Stopwatch, real_start) == 264);
static_assert(offsetof(Stopwatch, real_now) == 272);
static_assert(offsetof(Stopwatch, real_elapsed) == 280);
static_assert(sizeof(Stopwatch) == 288);

// Null with 0x803fc003 when the settings have no timer service, 0x803fc002 when out of memory.
Stopwatch* Stopwatch_Create(GraphExtSettings* settings, int32_t* status);
void Stopwatch_Free(Stopwatch* stopwatch);
// Takes the start sample and the real start; 0, or 0x803fc003 for no stopwatch.
int32_t Stopwatch_Start(Stopwatch* stopwatch);
// Each takes a full reading (both clocks) and gives one of its figures; 0.0 for null.
double Stopwatch_CpuSeconds(Stopwatch* stopwatch);
double Stopwatch_RealSeconds(Stopwatch* stopwatch);
