// Stand-in host memory pools: tracked blocks, usage counters, double-free
// detection and allocation failure injection. Blocks above 1 GiB are refused.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "host/pool.h"

namespace testhost {

class FakeHost;

class FakePool : public HostPool {
 public:
  FakePool(FakeHost* host, std::string name);
  ~FakePool();
  FakePool(const FakePool&) = delete;
  FakePool& operator=(const FakePool&) = delete;

  static FakePool* of(HostPool* pool) { return static_cast<FakePool*>(pool); }

  const std::string& name() const { return name_; }
  int64_t live_blocks() const;
  int64_t live_bytes() const;
  // Fails the k-th allocation or reallocation of this pool from now on (1 = the next); 0 disarms.
  void fail_allocation_at(int64_t k);

 private:
  static int32_t destroy_slot(HostPool* pool);
  static void* allocate_slot(HostPool* pool, int64_t size, int64_t flags);
  static int32_t free_slot(HostPool* pool, void* block);
  static void* reallocate_slot(HostPool* pool, void* block, int64_t size, int64_t flags);
  static int32_t usage_slot(HostPool* pool, int64_t* in_use, int64_t* peak);

  bool injected_failure();
  // Called without the lock: zeroing or filling a large block holds up no other thread's allocation.
  void* fresh_block(int64_t size, bool zero) const;
  // Called under the lock.
  void keep(void* block, int64_t size);

  FakeHost* host_;
  std::string name_;
  mutable std::mutex mutex_;
  std::unordered_map<void*, int64_t> blocks_;
  int64_t bytes_ = 0;
  int64_t peak_bytes_ = 0;
  int64_t fail_countdown_ = 0;
};

}  // namespace testhost
