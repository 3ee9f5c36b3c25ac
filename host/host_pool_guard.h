// Owns a named host pool of the stored kernel until released, so that every
// early return of a step destroys the pool it made.
#pragma once

#include "host/host_kernel.h"

class HostPoolGuard {
 public:
  // Creates the pool (flags 1, no owner); test with operator bool.
  explicit HostPoolGuard(const char* name) : pool_(host_create_pool(HostKernel_Get(), nullptr, name)) {}
  ~HostPoolGuard() {
    if (pool_ != nullptr) host_pool_destroy(pool_);
  }
  HostPoolGuard(const HostPoolGuard&) = delete;
  HostPoolGuard& operator=(const HostPoolGuard&) = delete;

  HostPool* get() const { return pool_; }
  explicit operator bool() const { return pool_ != nullptr; }
  // Hands the pool to its new owner.
  HostPool* release() {
    HostPool* pool = pool_;
    pool_ = nullptr;
    return pool;
  }

 private:
  HostPool* pool_;
};
