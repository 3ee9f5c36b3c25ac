// The library's one reference to the host kernel table, and typed wrappers
// for the host calls, so no call site does slot arithmetic.
#pragma once

#include <cstddef>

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

// Loads a host extension by its UTF-16 name through the stored kernel; null when absent.
HostExtension* host_load_extension(const char16_t* name, HostOwner* owner);
int32_t host_release_extension(HostExtension* extension);

// System services of the stored kernel; both answer 0x803fc003 without one.
int32_t host_clock(double* seconds_and_second);
int32_t host_abort();
