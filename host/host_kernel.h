// The library's one reference to the host kernel table, and typed wrappers
// for the host calls, so no call site does slot arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/kernel.h"

// Stored by the exports; each shared library keeps its own copy.
HostKernel* HostKernel_Get();
void HostKernel_Store(HostKernel* kernel);

HostPool* host_create_pool(HostKernel* kernel, HostOwner* owner, const char* name);
// The same with pool flags other than 1.
HostPool* host_create_pool_flagged(HostKernel* kernel, HostOwner* owner, const char* name, int32_t flags);
int32_t host_pool_destroy(HostPool* pool);
void* host_pool_alloc(HostPool* pool, std::size_t size, bool zero);
int32_t host_pool_free(HostPool* pool, void* block);
void* host_pool_realloc(HostPool* pool, void* block, std::size_t size);

// An array of count elements, one at least (a host may answer a request for
// zero bytes with null); null when the pool cannot give it.
template <typename T>
T* host_pool_alloc_array(HostPool* pool, int64_t count, bool zero) {
  const std::size_t elements = count > 1 ? static_cast<std::size_t>(count) : 1;
  return static_cast<T*>(host_pool_alloc(pool, elements * sizeof(T), zero));
}
// Gives a block back, when there is one, and forgets it.
template <typename T>
void host_pool_release(HostPool* pool, T*& block) {
  if (block != nullptr) host_pool_free(pool, block);
  block = nullptr;
}

// Loads a host extension by its UTF-16 name through the stored kernel; null when absent.
HostExtension* host_load_extension(const char16_t* name, HostOwner* owner);
int32_t host_release_extension(HostExtension* extension);

// Formats a UTF-16 format through the stored kernel's formatting service
// (slot 15); 0 or its code, 0x803fc003 without a kernel or service.
int32_t host_format_text(const char16_t* format, int64_t format_length, char16_t* buffer, int64_t capacity,
                         int64_t* length, ...);

// System services of the stored kernel; both answer 0x803fc003 without one.
int32_t host_clock(double* seconds_and_second);
int32_t host_abort();
// Bytes in use in every pool of the process (service 8); 0x803fc003 without a kernel.
int32_t host_memory_in_use(int64_t* bytes);
