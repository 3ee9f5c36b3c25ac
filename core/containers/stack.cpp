/*
 * Creates, enlarges and frees the array behind the inline push and pop. Items fill indexes 0 to
 * top, so top + 1 is their count, and push calls the growth step when that equals the capacity.
 */
#include "core/containers/stack.h"

#include "core/settings/assert_abort.h"
#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

Stack* Stack_Create(GraphExtSettings* settings, int32_t capacity, int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOutOfMemory;
  if (capacity < 1) capacity = 1;
  HostBlockGuard record(settings->pool, host_pool_alloc(settings->pool, sizeof(Stack), false));
  if (!record) return nullptr;
  void* buffer = host_pool_alloc(settings->pool, static_cast<size_t>(capacity) * sizeof(int64_t), false);
  if (buffer == nullptr) return nullptr;
  Stack* stack = static_cast<Stack*>(record.release());
  stack->settings = settings;
  stack->top = -1;
  stack->buffer = static_cast<int64_t*>(buffer);
  stack->capacity = capacity;
  *status = kStatusOk;
  return stack;
}

void Stack_Destroy(Stack* stack) {
  if (stack == nullptr) return;
  HostPool* host = stack->settings->pool;
  if (stack->buffer != nullptr) host_pool_free(host, stack->buffer);
  host_pool_free(host, stack);
}

// An item's index does not depend on the capacity, so unlike a ring the stack can grow by plain
// reallocation, with top unchanged.
int32_t Stack_Grow(Stack* stack) {
  const int64_t doubled = int64_t{2} * stack->capacity;
  // The doubling is done in 64 bits: 2^30 gives 2^31, which the 32-bit capacity cannot hold.
  if (doubled > INT32_MAX) return kStatusBadArgument;
  // A failed reallocation keeps the old buffer, so the stack stays whole and its destroy frees it.
  void* buffer =
      host_pool_realloc(stack->settings->pool, stack->buffer, static_cast<size_t>(doubled) * sizeof(int64_t));
  if (buffer == nullptr) return kStatusOutOfMemory;
  stack->buffer = static_cast<int64_t*>(buffer);
  stack->capacity = static_cast<int32_t>(doubled);
  return kStatusOk;
}

// Pop comes here with top below 0, so the asserted condition is false. The 0 returned looks the
// same as a stored 0.
int64_t Stack_PopEmpty(Stack* stack) {
  QV_ASSERT(stack->settings, stack->top >= 0);
  return 0;
}
