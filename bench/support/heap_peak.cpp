/*
 * Defines the C allocation functions over glibc's __libc_ entry points and keeps two process-wide
 * atomic totals: the bytes in live blocks and the highest value that sum has reached. Allocations
 * add the usable size of the block they return, frees subtract the same measure, and resizes add
 * the difference. The functions at the end read the totals or restart the peak.
 */
#include "bench/support/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<int64_t> g_in_use{0};
std::atomic<int64_t> g_peak{0};

void count(int64_t delta) {
  // fetch_add returns the total before the change, so delta is added again to get this call's own
  // result.
  const int64_t now = g_in_use.fetch_add(delta) + delta;
  int64_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

void* counted(void* block) {
  if (block != nullptr) count(static_cast<int64_t>(malloc_usable_size(block)));
  return block;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return counted(__libc_malloc(size)); }

void* calloc(size_t count_, size_t size) { return counted(__libc_calloc(count_, size)); }

void free(void* block) {
  // The size has to be read while the block is still allocated.
  if (block != nullptr) count(-static_cast<int64_t>(malloc_usable_size(block)));
  __libc_free(block);
}

void* realloc(void* block, size_t size) {
  const auto before = static_cast<int64_t>(block != nullptr ? malloc_usable_size(block) : 0);
  void* grown = __libc_realloc(block, size);
  if (grown != nullptr) {
    count(static_cast<int64_t>(malloc_usable_size(grown)) - before);
  } else if (size == 0) {
    // Null for size 0 means the old block was freed; null for another size means it is still held,
    // so nothing changes.
    count(-before);
  }
  return grown;
}

void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  *block = counted(__libc_memalign(alignment, size));
  return *block != nullptr ? 0 : 12;  // ENOMEM
}

}  // extern "C"

int64_t heap_in_use() { return g_in_use.load(); }

int64_t heap_peak() { return g_peak.load(); }

void heap_reset_peak() { g_peak = g_in_use.load(); }
