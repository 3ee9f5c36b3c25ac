// A malloc-backed pool standing in for the host's in the benchmarks, so that
// only the code under test is timed. It keeps the bytes in use and their
// peak, so that a structure's own memory can be told apart from the process's.
#pragma once

#include <cstdint>

#include "core/settings/ext_settings.h"

// Settings whose pool is the counting pool; one for the whole process.
GraphExtSettings* bench_settings();

// Bytes the pool hands out now, and the most it has handed out since the
// last bench_pool_reset_peak (or the start).
int64_t bench_pool_in_use();
int64_t bench_pool_peak();
// Lowers the peak to what is in use now, so that the next peak is one run's.
void bench_pool_reset_peak();
