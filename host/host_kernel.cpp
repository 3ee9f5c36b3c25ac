/*
 * Keeps one atomic pointer to the host's kernel table and wraps calls through that table and
 * through the pools and extensions it hands out. A kernel must be stored before extension loading,
 * the clock, abort, text formatting or the memory query can work; until then they return null or a
 * bad-argument status. Pool creation takes its kernel as a parameter instead. Calls on an existing
 * pool or extension go through the object itself without a null test, so the caller must check it
 * first.
 */
#include "host/host_kernel.h"

#include <atomic>
#include <cstdarg>

#include "host/wide_str.h"
#include "host/status.h"

namespace {
std::atomic<HostKernel*> g_host_kernel{nullptr};
}  // namespace

// Acquire pairs with the release in HostKernel_Store: a thread that sees the pointer also sees
// what was written to the table before it was stored.
HostKernel* HostKernel_Get() { return g_host_kernel.load(std::memory_order_acquire); }

void HostKernel_Store(HostKernel* kernel) { g_host_kernel.store(kernel, std::memory_order_release); }

HostPool* host_create_pool(HostKernel* kernel, HostOwner* owner, const char* name) {
  return host_create_pool_flagged(kernel, owner, name, 1);
}

HostPool* host_create_pool_flagged(HostKernel* kernel, HostOwner* owner, const char* name, int32_t flags) {
  // This test lets a caller pass the result of HostKernel_Get() straight in and check only the
  // returned pool.
  if (kernel == nullptr) return nullptr;
  HostPoolOptions options{};
  options.flags = flags;
  return kernel->create_pool(kernel, &options, owner, name);
}

int32_t host_pool_destroy(HostPool* pool) { return pool->destroy(pool); }

void* host_pool_alloc(HostPool* pool, std::size_t size, bool zero) {
  return pool->allocate(pool, static_cast<int64_t>(size), zero ? kHostAllocZeroed : 0);
}

int32_t host_pool_free(HostPool* pool, void* block) { return pool->free(pool, block); }

void* host_pool_realloc(HostPool* pool, void* block, std::size_t size) {
  // The flags are 0, so no zeroing is requested: treat bytes gained by growing as unset.
  return pool->reallocate(pool, block, static_cast<int64_t>(size), 0);
}

HostExtension* host_load_extension(const char16_t* name, HostOwner* owner) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) return nullptr;
  return kernel->load_extension(kernel, name, WideStr_Length(name), owner);
}

int32_t host_release_extension(HostExtension* extension) { return extension->release(extension); }

int32_t host_clock(double* seconds_and_second) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) return kStatusBadArgument;
  return kernel->system_service(kHostServiceClock, seconds_and_second, kHostServiceClockFlags);
}

int32_t host_abort() {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) return kStatusBadArgument;
  return kernel->system_service(kHostServiceAbort, nullptr, kHostServiceAbortFlags);
}

int32_t host_format_text(const char16_t* format, int64_t format_length, char16_t* buffer, int64_t capacity,
                         int64_t* length, ...) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr || kernel->format_text == nullptr) return kStatusBadArgument;
  va_list args;
  va_start(args, length);
  const int32_t code =
      kernel->format_text(kernel, HostFormatContext{nullptr, 0}, format, format_length, buffer, capacity, length, 0, args);
  // The result is held in code so that va_end runs before the function returns.
  va_end(args);
  return code;
}

int32_t host_memory_in_use(int64_t* bytes) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) return kStatusBadArgument;
  HostMemoryStatistics statistics{};
  const int32_t code = kernel->system_service(kHostServiceMemory, &statistics, kHostServiceMemoryFlags);
  // On failure *bytes keeps whatever the caller put there.
  if (code == 0) *bytes = statistics.bytes_in_use;
  return code;
}
