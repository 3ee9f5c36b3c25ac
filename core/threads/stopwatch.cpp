/*
 * Measures a run on two clocks at once: processor time as the difference of two timer samples,
 * elapsed time as the difference of two host clock values. Stopwatch_Start fixes both origins, and
 * each later figure comes from a fresh reading that overwrites the stored results, so a start has
 * to come before the readings for them to cover the run. The timer is looked up through the
 * settings at every reading.
 */
#include "core/threads/stopwatch.h"

#include <cstring>

#include "core/util/clock.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;

HostTimer* timer_of(const Stopwatch* stopwatch) { return host_timer_of(stopwatch->settings->timer_service); }

// The timer gives the difference as whole seconds plus microseconds: 2 and 500000 become 2 +
// 500000 / 1000000 = 2.5 processor seconds.
void take_reading(Stopwatch* stopwatch) {
  HostTimer* timer = timer_of(stopwatch);
  timer->sample(timer, &stopwatch->current_sample);
  int64_t seconds = 0, microseconds = 0, third = 0;
  timer->difference(timer, stopwatch->current_sample.cpu, stopwatch->start_sample.cpu, &seconds, &microseconds,
                    &third);
  stopwatch->processor_seconds =
      static_cast<double>(seconds) + static_cast<double>(static_cast<uint64_t>(microseconds)) / stopwatch->scale;
  stopwatch->real_now = Clock_Seconds(nullptr);
  stopwatch->real_elapsed = stopwatch->real_now - stopwatch->real_start;
}

}  // namespace

Stopwatch* Stopwatch_Create(GraphExtSettings* settings, int32_t* status) {
  // Readings go through the timer; without one there is nothing to measure with.
  if (settings == nullptr || settings->pool == nullptr || settings->timer_service == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  auto* stopwatch = static_cast<Stopwatch*>(host_pool_alloc(settings->pool, sizeof(Stopwatch), false));
  if (stopwatch == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  *status = kStatusOk;
  // A reading before the first start compares against a blank sample rather than garbage.
  std::memset(stopwatch, 0, sizeof(Stopwatch));
  // Kept as a bare pointer that readings and Stopwatch_Free follow, so the settings must outlive
  // the stopwatch.
  stopwatch->settings = settings;
  stopwatch->scale = kMicrosecondsPerSecond;
  return stopwatch;
}

void Stopwatch_Free(Stopwatch* stopwatch) {
  if (stopwatch == nullptr) return;
  host_pool_free(stopwatch->settings->pool, stopwatch);
}

int32_t Stopwatch_Start(Stopwatch* stopwatch) {
  if (stopwatch == nullptr) return kStatusBadArgument;
  HostTimer* timer = timer_of(stopwatch);
  // Only the filled sample counts: what the sample slot answers is the timer's own business.
  timer->sample(timer, &stopwatch->start_sample);
  // Processor sample first and clock second, the same order as in take_reading.
  stopwatch->real_start = Clock_Seconds(nullptr);
  return kStatusOk;
}

// Refreshes the elapsed figures too; a call to Stopwatch_RealSeconds after this one reads both
// clocks again, so the two results belong to slightly different moments.
double Stopwatch_CpuSeconds(Stopwatch* stopwatch) {
  if (stopwatch == nullptr) return 0.0;
  take_reading(stopwatch);
  return stopwatch->processor_seconds;
}

double Stopwatch_RealSeconds(Stopwatch* stopwatch) {
  if (stopwatch == nullptr) return 0.0;
  take_reading(stopwatch);
  return stopwatch->real_elapsed;
}
