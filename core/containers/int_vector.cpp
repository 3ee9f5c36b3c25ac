/*
 * Creates, enlarges and frees an int32 array made of two blocks of the settings pool: a record and
 * its items. The vector keeps no settings, so callers must pass ones with the same pool to each
 * call. Growth happens only in the reserve call, which has to come before any write past the
 * capacity.
 */
#include "core/containers/int_vector.h"

#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {
// Largest item count whose size in bytes still fits a signed 64-bit integer: 2^63 - 1 divided by 4
// gives 2^61 - 1.
constexpr int64_t kMaxCapacity = INT64_MAX / static_cast<int64_t>(sizeof(int32_t));
}  // namespace

IntVector* IntVector_Create(GraphExtSettings* settings, int64_t capacity, int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOutOfMemory;
  if (capacity < 0) capacity = 0;
  if (capacity > kMaxCapacity) return nullptr;
  // The guard owns the record until release, so a failed item allocation gives it back.
  HostBlockGuard record(settings->pool, host_pool_alloc(settings->pool, sizeof(IntVector), false));
  if (!record) return nullptr;
  // Never a zero-byte request, which a host may answer with null.
  const size_t bytes = static_cast<size_t>(capacity > 0 ? capacity : 1) * sizeof(int32_t);
  void* items = host_pool_alloc(settings->pool, bytes, false);
  if (items == nullptr) return nullptr;
  IntVector* vector = static_cast<IntVector*>(record.release());
  vector->items = static_cast<int32_t*>(items);
  vector->capacity = capacity;
  vector->count = 0;
  *status = kStatusOk;
  return vector;
}

int32_t IntVector_Reserve(IntVector* vector, GraphExtSettings* settings, int64_t capacity) {
  if (vector == nullptr || settings == nullptr) return kStatusBadArgument;
  // Past this test the capacity is at least 1, so the reallocation is not asked for zero bytes.
  if (vector->capacity >= capacity) return kStatusOk;
  if (capacity > kMaxCapacity) return kStatusOutOfMemory;
  // A failed reallocation keeps the old items, which the vector's free still gives back.
  void* items = host_pool_realloc(settings->pool, vector->items, static_cast<size_t>(capacity) * sizeof(int32_t));
  if (items == nullptr) return kStatusOutOfMemory;
  vector->items = static_cast<int32_t*>(items);
  vector->capacity = capacity;
  return kStatusOk;
}

void IntVector_Free(GraphExtSettings* settings, IntVector* vector) {
  if (vector == nullptr || settings == nullptr) return;
  if (vector->items != nullptr) host_pool_free(settings->pool, vector->items);
  host_pool_free(settings->pool, vector);
}
