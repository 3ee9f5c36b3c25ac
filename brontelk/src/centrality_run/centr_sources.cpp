/*
 * Checks a caller's list of source nodes, or makes one of 0 to n - 1 that the destructor gives
 * back to the pool.
 */
#include "brontelk/src/centrality_run/centr_sources.h"

#include <numeric>

#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

int32_t centr_check_sources(HostPool* pool, int32_t n, int32_t count, const int32_t* list) {
  if (list == nullptr) return kStatusOk;
  if (count < 0 || count > n) return kStatusBadArgument;
  for (int32_t k = 0; k < count; ++k)
    if (list[k] < 0 || list[k] >= n) return kStatusBadArgument;
  // The range pass comes first because the entries index these marks; in {2, 0, 2} the third entry
  // finds mark 2 set.
  HostBlockGuard marks(pool, host_pool_alloc_array<unsigned char>(pool, n, true));
  if (!marks) return kStatusOutOfMemory;
  auto* seen = static_cast<unsigned char*>(marks.get());
  for (int32_t k = 0; k < count; ++k) {
    if (seen[list[k]] != 0) return kStatusBadArgument;
    seen[list[k]] = 1;
  }
  return kStatusOk;
}

CentrSources::~CentrSources() {
  // A caller's list never gets into made_, so it is not freed here.
  if (made_ != nullptr) host_pool_free(pool_, made_);
}

int32_t CentrSources::take(int32_t n) {
  if (list_ != nullptr) return kStatusOk;
  made_ = host_pool_alloc_array<int32_t>(pool_, n, false);
  if (made_ == nullptr) return kStatusOutOfMemory;
  std::iota(made_, made_ + n, 0);
  list_ = made_;
  count_ = n;
  return kStatusOk;
}
