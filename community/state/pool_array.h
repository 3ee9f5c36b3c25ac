// Arrays of the community code from host pools. A count of 0 asks the pool
// for nothing and gives null: a host may answer zero-byte requests with null,
// and an empty array is not a lack of memory.
#pragma once

#include <cstdint>

#include "host/host_kernel.h"

// False only when the pool refused a block of count > 0 elements.
template <typename T>
bool pool_array(HostPool* pool, int64_t count, bool zero, T** out) {
  *out = nullptr;
  if (count <= 0) return true;
  *out = static_cast<T*>(host_pool_alloc(pool, static_cast<std::size_t>(count) * sizeof(T), zero));
  return *out != nullptr;
}
