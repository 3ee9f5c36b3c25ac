/*
 * Serves the host's pool callbacks from malloc and keeps a running total of the bytes asked for.
 * The size of a block lies in a header before the address the caller gets, so free and reallocate
 * step back by kHeader to read it and correct the shared counters. The counters are atomics, so
 * threads may allocate at once, and the header's own bytes are not counted.
 */
#include "bench/support/counting_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/pool.h"

namespace {

struct PoolCounters {
  std::atomic<int64_t> in_use{0};
  std::atomic<int64_t> peak{0};
};
PoolCounters g_counters;

// Each block carries its size in front, kept 16-aligned like malloc's own.
constexpr size_t kHeader = 16;

// fetch_add returns the total before the change, hence the second delta. With 100 bytes in use and
// a peak of 120, a block of 50 gives 150 and lifts the peak to 150. A failed exchange reloads
// peak, so the loop also ends once another thread has stored a higher one.
void count(int64_t delta) {
  const int64_t now = g_counters.in_use.fetch_add(delta) + delta;
  int64_t peak = g_counters.peak.load();
  while (now > peak && !g_counters.peak.compare_exchange_weak(peak, now)) {
  }
}

void* pool_allocate(HostPool*, int64_t size, int64_t flags) {
  if (size < 0) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  if ((flags & kHostAllocZeroed) != 0) std::memset(block + kHeader, 0, static_cast<size_t>(size));
  count(size);
  return block + kHeader;
}

int32_t pool_free(HostPool*, void* block) {
  if (block == nullptr) return 0;
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  int64_t size = 0;
  std::memcpy(&size, start, sizeof(size));
  count(-size);
  std::free(start);
  return 0;
}

void* pool_reallocate(HostPool* pool, void* block, int64_t size, int64_t flags) {
  if (block == nullptr) return pool_allocate(pool, size, flags);
  if (size < 0) return nullptr;
  auto* start = static_cast<unsigned char*>(block) - kHeader;
  int64_t old_size = 0;
  std::memcpy(&old_size, start, sizeof(old_size));
  auto* grown = static_cast<unsigned char*>(std::realloc(start, static_cast<size_t>(size) + kHeader));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof(size));
  // Counts the difference alone: growing 100 bytes to 160 adds 60.
  count(size - old_size);
  return grown + kHeader;
}

}  // namespace

GraphExtSettings* bench_settings() {
  static HostPool pool = [] {
    HostPool p{};
    p.allocate = pool_allocate;
    p.free = pool_free;
    p.reallocate = pool_reallocate;
    return p;
  }();
  static GraphExtSettings settings = [] {
    GraphExtSettings s{};
    s.pool = &pool;
    return s;
  }();
  return &settings;
}

int64_t bench_pool_in_use() { return g_counters.in_use.load(); }

int64_t bench_pool_peak() { return g_counters.peak.load(); }

void bench_pool_reset_peak() { g_counters.peak = g_counters.in_use.load(); }
