// The blocks one call takes from a pool for its own use, given back on every
// path when the call ends; results the call hands on come from the pool directly.
#pragma once

#include <cstdint>

#include "community/state/pool_array.h"

class CallBlocks {
 public:
  explicit CallBlocks(HostPool* pool) : pool_(pool) {}
  ~CallBlocks() {
    for (int32_t i = 0; i < count_; ++i) host_pool_free(pool_, blocks_[i]);
  }
  CallBlocks(const CallBlocks&) = delete;
  CallBlocks& operator=(const CallBlocks&) = delete;

  // Leaves every block to the pool (threads that could not be stopped may still read them).
  void keep() { count_ = 0; }

  // As pool_array: false only when the pool refused count > 0 elements.
  template <typename T>
  bool take(int64_t count, bool zero, T** out) {
    if (count_ == kCapacity) return false;
    if (!pool_array(pool_, count, zero, out)) return false;
    if (*out != nullptr) blocks_[count_++] = *out;
    return true;
  }

 private:
  static constexpr int32_t kCapacity = 24;
  HostPool* pool_;
  void* blocks_[kCapacity] = {};
  int32_t count_ = 0;
};
