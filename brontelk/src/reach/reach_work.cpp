/*
 * Creates, frees and grows the work record of a reach run, with its arrays taken from the pool of
 * the record's settings. Creation starts from a zeroed record and fills it step by step, so
 * freeing works after a failure at any step. The entry array starts with room for one entry per
 * node, and an append that finds it full enlarges it.
 */
#include "brontelk/src/reach/reach_work.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "brontelk/src/reach/reach_options.h"
#include "core/containers/queue.h"
#include "core/threads/stopwatch.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Lower bound for small graphs: 12 nodes would give 6 and get 10, while 50 nodes get 25.
constexpr int32_t kMinQueueCapacity = 10;

// At least one element, so a record for 0 nodes still has arrays a run can grow.
template <typename T>
T* take_array(HostPool* pool, int32_t count, bool zero) {
  // Widened before the multiplication by the element size, which could overflow 32 bits for large
  // graphs.
  const std::size_t elements = static_cast<std::size_t>(std::max<int32_t>(count, 1));
  return static_cast<T*>(host_pool_alloc(pool, elements * sizeof(T), zero));
}

// Stops at the first failure and leaves what it took in the record, for GraphReach_FreeWork to
// release.
int32_t fill_work(GraphReachWork* work, int32_t n, const GraphReachOptions* options) {
  HostPool* pool = work->settings->pool;
  if ((work->reached_flags = take_array<int32_t>(pool, n, true)) == nullptr) return kStatusOutOfMemory;
  int32_t status = kStatusOk;
  work->queue = Queue_Create(work->settings, std::max(kMinQueueCapacity, n / 2), &status);
  if (status != kStatusOk) return status;
  if ((work->colours = take_array<int32_t>(pool, n, true)) == nullptr) return kStatusOutOfMemory;
  if ((work->hops = take_array<int32_t>(pool, n, true)) == nullptr) return kStatusOutOfMemory;
  if ((work->entries = take_array<GraphReachEntry>(pool, n, true)) == nullptr) return kStatusOutOfMemory;
  work->entry_count = 0;
  // Stays 0 for 0 nodes although one slot was taken, so the first append takes the growing path.
  work->entry_capacity = n;
  work->status = -1;
  work->cpu_seconds = 0.0;
  work->elapsed_seconds = 0.0;
  if (options->in_out_split != 0) {
    // Not zeroed, unlike the other arrays: a run must write these flags before it reads them.
    if ((work->in_flags = take_array<int32_t>(pool, n, false)) == nullptr) return kStatusOutOfMemory;
    if ((work->out_flags = take_array<int32_t>(pool, n, false)) == nullptr) return kStatusOutOfMemory;
  }
  return kStatusOk;
}

void free_block(HostPool* pool, void* block) {
  if (block != nullptr) host_pool_free(pool, block);
}

}  // namespace

GraphReachWork* GraphReach_CreateWork(int32_t node_count, const GraphReachOptions* options, int32_t* status) {
  *status = kStatusOk;
  if (options == nullptr || options->settings == nullptr || node_count < 0) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  GraphExtSettings* settings = options->settings;
  auto* work = static_cast<GraphReachWork*>(host_pool_alloc(settings->pool, sizeof(GraphReachWork), true));
  if (work == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  work->settings = settings;
  // Until the fill sets it, a failed record reads as never run.
  work->status = -1;
  if (settings->timer_service != nullptr) {
    // Each step runs only while the status is 0, so a stopwatch that could not be made or started
    // also skips the fill.
    work->stopwatch = Stopwatch_Create(settings, status);
    if (work->stopwatch == nullptr && *status == kStatusOk) *status = kStatusOutOfMemory;
    if (*status == kStatusOk) *status = Stopwatch_Start(work->stopwatch);
  }
  if (*status == kStatusOk) *status = fill_work(work, node_count, options);
  // Comes after the fill, which resets both times to 0. It also runs when the fill failed, so the
  // time spent is recorded either way.
  if (work->stopwatch != nullptr) {
    work->cpu_seconds += Stopwatch_CpuSeconds(work->stopwatch);
    work->elapsed_seconds += Stopwatch_RealSeconds(work->stopwatch);
  }
  // Not null even when the status reports a failure, so the caller has to free it in that case
  // too.
  return work;
}

int32_t GraphReach_FreeWork(GraphReachWork* work) {
  if (work == nullptr) return kStatusOk;
  if (work->settings == nullptr) return kStatusBadArgument;  // not a record of ours: its pool is unknown
  // Read up front, because the record that leads to the pool is itself freed last.
  HostPool* pool = work->settings->pool;
  free_block(pool, work->reached_flags);
  free_block(pool, work->hops);
  free_block(pool, work->colours);
  free_block(pool, work->entries);
  Queue_Destroy(work->queue);
  free_block(pool, work->in_flags);
  free_block(pool, work->out_flags);
  Stopwatch_Free(work->stopwatch);
  host_pool_free(pool, work);
  return kStatusOk;
}

// The slot is valid only until the next append, which may move the array. Callers should fill it
// at once and not keep the pointer.
GraphReachEntry* GraphReach_AppendEntry(GraphReachWork* work, int32_t* status) {
  // The host may write the count, so it is checked before it indexes anything.
  if (work == nullptr || work->entries == nullptr || work->entry_count < 0 ||
      work->entry_count > work->entry_capacity) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  if (work->entry_count == work->entry_capacity) {
    constexpr int32_t kMaxCapacity = std::numeric_limits<int32_t>::max();
    const int32_t capacity = work->entry_capacity;
    if (capacity == kMaxCapacity) {
      *status = kStatusBadArgument;
      return nullptr;
    }
    // A record made for 0 nodes has capacity 0, which doubling would never enlarge.
    const int32_t grown = capacity == 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(int64_t{2} * capacity, kMaxCapacity));
    // Held in a local until it is known to be good, so a failure does not overwrite the record's
    // pointer with null.
    auto* entries = static_cast<GraphReachEntry*>(host_pool_realloc(
        work->settings->pool, work->entries, static_cast<std::size_t>(grown) * sizeof(GraphReachEntry)));
    if (entries == nullptr) {
      *status = kStatusOutOfMemory;
      return nullptr;
    }
    // Runs leave the weights alone on graphs without node weights: they must read 0, not garbage.
    std::memset(static_cast<void*>(entries + capacity), 0,
                static_cast<std::size_t>(grown - capacity) * sizeof(GraphReachEntry));
    work->entries = entries;
    work->entry_capacity = grown;
  }
  *status = kStatusOk;
  return &work->entries[work->entry_count++];
}
