// Owns one block of a host pool until released, so that every early return
// of a constructor gives back what it took.
#pragma once

#include "host/host_kernel.h"

class HostBlockGuard {
 public:
  HostBlockGuard(HostPool* pool, void* block) : pool_(pool), block_(block) {}
  ~HostBlockGuard() {
    if (block_ != nullptr) host_pool_free(pool_, block_);
  }
  HostBlockGuard(const HostBlockGuard&) = delete;
  HostBlockGuard& operator=(const HostBlockGuard&) = delete;

  void* get() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // Hands the block to its new owner.
  void* release() {
    void* block = block_;
    block_ = nullptr;
    return block;
  }

 private:
  HostPool* pool_;
  void* block_;
};
