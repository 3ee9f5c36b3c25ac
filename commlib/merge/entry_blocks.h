// Tree entries carved from blocks of a step's pool: one host call per block
// instead of one per entry, and the pool still frees them all at once.
// Blocks double up to a cap, so small graphs take little and large ones few calls.
#pragma once

#include <algorithm>
#include <cstddef>

#include "host/host_kernel.h"

template <typename Entry>
class EntryBlocks {
 public:
  explicit EntryBlocks(HostPool* pool) : pool_(pool) {}

  // A fresh entry, or null when the pool gives no block.
  Entry* next() {
    if (left_ == 0) {
      next_ = static_cast<Entry*>(host_pool_alloc(pool_, block_ * sizeof(Entry), false));
      if (next_ == nullptr) return nullptr;
      left_ = block_;
      block_ = std::min(block_ * 2, kLargestBlock);
    }
    --left_;
    return next_++;
  }

 private:
  static constexpr std::size_t kLargestBlock = 1024;
  HostPool* pool_;
  Entry* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t block_ = 16;
};
