/*
 * Creates, empties, enlarges and frees the ring buffer behind the inline push and pop. Items run
 * from head for count places, wrapping at the capacity, and count alone tells a full ring from an
 * empty one. Push calls the growth step only when the ring is full, and growth lays the items out
 * again from index 0.
 */
#include "core/containers/queue.h"

#include <algorithm>
#include <cstring>

#include "core/settings/assert_abort.h"
#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

Queue* Queue_Create(GraphExtSettings* settings, int32_t capacity, int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOutOfMemory;
  if (capacity < 1) capacity = 1;
  HostBlockGuard record(settings->pool, host_pool_alloc(settings->pool, sizeof(Queue), false));
  if (!record) return nullptr;
  void* buffer = host_pool_alloc(settings->pool, static_cast<size_t>(capacity) * sizeof(int64_t), false);
  if (buffer == nullptr) return nullptr;
  Queue* queue = static_cast<Queue*>(record.release());
  queue->settings = settings;
  queue->buffer = static_cast<int64_t*>(buffer);
  queue->capacity = capacity;
  Queue_Reset(queue);
  *status = kStatusOk;
  return queue;
}

void Queue_Reset(Queue* queue) {
  queue->head = 0;
  // Push advances tail before it stores, so from -1 the first item lands at index 0, where head
  // points.
  queue->tail = -1;
  queue->count = 0;
}

void Queue_Destroy(Queue* queue) {
  if (queue == nullptr) return;
  HostPool* host = queue->settings->pool;
  if (queue->buffer != nullptr) host_pool_free(host, queue->buffer);
  host_pool_free(host, queue);
}

int32_t Queue_Grow(Queue* queue) {
  const int64_t doubled = int64_t{2} * queue->capacity;
  // A capacity of 2^30 would double to 2^31, one more than INT32_MAX, and is refused with the ring
  // unchanged.
  if (doubled > INT32_MAX) return kStatusBadArgument;
  int64_t* buffer = static_cast<int64_t*>(
      host_pool_alloc(queue->settings->pool, static_cast<size_t>(doubled) * sizeof(int64_t), false));
  if (buffer == nullptr) return kStatusOutOfMemory;
  // The items from the head to the end of the old buffer, then the wrapped ones.
  const int64_t first_run = std::min<int64_t>(queue->count, queue->capacity - queue->head);
  // With capacity 4, head 3 and count 4, one item is copied from index 3, then three from index 0;
  // tail becomes 3 and the next push goes to index 4.
  std::memcpy(buffer, queue->buffer + queue->head, static_cast<size_t>(first_run) * sizeof(int64_t));
  std::memcpy(buffer + first_run, queue->buffer, static_cast<size_t>(queue->count - first_run) * sizeof(int64_t));
  host_pool_free(queue->settings->pool, queue->buffer);
  queue->buffer = buffer;
  queue->head = 0;
  queue->tail = queue->count - 1;
  queue->capacity = static_cast<int32_t>(doubled);
  return kStatusOk;
}

int64_t Queue_PopEmpty(Queue* queue) {
  QV_ASSERT(queue->settings, queue->count > 0);
  return 0;
}
