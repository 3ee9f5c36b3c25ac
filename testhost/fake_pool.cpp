/*
 * Serves blocks from the C heap and records each with its size in blocks_, from which the usage
 * counters and the detection of unknown pointers follow. Allocation and reallocation work in two
 * locked steps with the slow part between them: first the failure checks, then, once fresh_block
 * has delivered, the bookkeeping in keep. Injected failures come from this pool's countdown or
 * from the host's count across pools.
 */
#include "testhost/fake_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "testhost/fake_host.h"

namespace testhost {

namespace {
constexpr unsigned char kPoison = 0xA5;  // uninitialised memory must not read as zeros
// A host's memory is finite: a larger request fails as out of memory does.
constexpr int64_t kLargestBlock = int64_t{1} << 30;
constexpr int32_t kUnknownBlock = static_cast<int32_t>(0x803fc003u);
}  // namespace

FakePool::FakePool(FakeHost* host, std::string name) : HostPool{}, host_(host), name_(std::move(name)) {
  destroy = destroy_slot;
  allocate = allocate_slot;
  free = free_slot;
  reallocate = reallocate_slot;
  get_usage = usage_slot;
}

FakePool::~FakePool() {
  // Blocks never given back are released with the pool, so pointers into it die here.
  for (auto& [block, size] : blocks_) std::free(block);
}

int64_t FakePool::live_blocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(blocks_.size());
}

int64_t FakePool::live_bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

void FakePool::fail_allocation_at(int64_t k) {
  std::lock_guard<std::mutex> lock(mutex_);
  fail_countdown_ = k;
}

// The caller must hold mutex_, which guards the countdown. With k = 2 the first request lowers it
// to 1 and goes on to the host's check, and the second reaches 0 and fails. That failing request
// never reaches the host, so allocations() misses it.
bool FakePool::injected_failure() {
  if (fail_countdown_ > 0 && --fail_countdown_ == 0) return true;
  return host_->injected_allocation_failure();
}

void* FakePool::fresh_block(int64_t size, bool zero) const {
  if (size > kLargestBlock) return nullptr;
  // Size 0 still gives a distinct block, as callers may store it.
  const auto bytes = static_cast<size_t>(std::max<int64_t>(size, 1));
  // Zeroed blocks come as the system's zero pages do: a page is touched
  // first by whoever writes it, not by the pool.
  void* block = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (block != nullptr && !zero && host_->poisons_fresh_blocks()) std::memset(block, kPoison, bytes);
  return block;
}

void FakePool::keep(void* block, int64_t size) {
  blocks_.emplace(block, size);
  bytes_ += size;
  peak_bytes_ = std::max(peak_bytes_, bytes_);
}

int32_t FakePool::destroy_slot(HostPool* pool) { return FakePool::of(pool)->host_->destroy_pool(FakePool::of(pool)); }

void* FakePool::allocate_slot(HostPool* pool, int64_t size, int64_t flags) {
  FakePool* self = of(pool);
  self->host_->trap_if_due();  // before anything is held: a trapped fault leaves by longjmp
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // A negative size is refused before the counters move, whereas a zero-byte request refused on
    // the next line has already been counted.
    if (size < 0 || self->injected_failure()) return nullptr;
    if (size == 0 && self->host_->zero_bytes_answer_null()) return nullptr;
  }
  void* block = self->fresh_block(size, (flags & kHostAllocZeroed) != 0);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->keep(block, size);
  return block;
}

int32_t FakePool::free_slot(HostPool* pool, void* block) {
  FakePool* self = of(pool);
  std::lock_guard<std::mutex> lock(self->mutex_);
  auto it = self->blocks_.find(block);
  if (it == self->blocks_.end()) {
    self->host_->record_bad_free(self->name_);
    return kUnknownBlock;
  }
  // Freeing and erasing share one locked step: the heap may hand the same address to another
  // thread at once, and keep must not find the old entry, since emplace does not overwrite.
  self->bytes_ -= it->second;
  std::free(block);
  self->blocks_.erase(it);
  return 0;
}

void* FakePool::reallocate_slot(HostPool* pool, void* block, int64_t size, int64_t) {
  FakePool* self = of(pool);
  int64_t old_size = 0;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (size < 0 || self->injected_failure()) return nullptr;
    if (block != nullptr) {
      auto it = self->blocks_.find(block);
      if (it == self->blocks_.end()) {
        self->host_->record_bad_free(self->name_);
        return nullptr;
      }
      old_size = it->second;
    }
  }
  // A resize always moves to a new block, even when shrinking. If this fails, the old block stays
  // valid and tracked.
  void* fresh = self->fresh_block(size, false);
  if (fresh == nullptr) return nullptr;
  // Only the common part is copied: from 64 to 16 bytes, 16. A grown tail holds the poison pattern
  // or whatever malloc left.
  if (block != nullptr) std::memcpy(fresh, block, static_cast<size_t>(std::min(old_size, size)));
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (block != nullptr) {
    // The old size is subtracted before keep adds the new one, so growing a lone block from 100 to
    // 150 bytes brings the peak to 150, not 250.
    self->bytes_ -= old_size;
    self->blocks_.erase(block);
    std::free(block);
  }
  self->keep(fresh, size);
  return fresh;
}

int32_t FakePool::usage_slot(HostPool* pool, int64_t* in_use, int64_t* peak) {
  FakePool* self = of(pool);
  std::lock_guard<std::mutex> lock(self->mutex_);
  *in_use = self->bytes_;
  *peak = self->peak_bytes_;
  return 0;
}

}  // namespace testhost
