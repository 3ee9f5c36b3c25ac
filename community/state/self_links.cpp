/*
 * Keeps a pool copy of the self-links, made in two passes: the first counts them to size both
 * arrays exactly, the second fills them with count_ as the write position. Each collection first
 * releases the previous one, which also puts count_ back to 0.
 */
#include "community/state/self_links.h"

#include "community/state/pool_array.h"
#include "host/status.h"

SelfLinks::~SelfLinks() { release(); }

void SelfLinks::release() {
  host_pool_release(pool_, nodes_);
  host_pool_release(pool_, weights_);
  count_ = 0;
}

int32_t SelfLinks::collect(int64_t links, const int32_t* from, const int32_t* to, const double* weights) {
  release();
  int64_t count = 0;
  for (int64_t i = 0; i < links; ++i)
    if (from[i] == to[i]) ++count;
  if (!pool_array(pool_, count, false, &nodes_) || !pool_array(pool_, count, false, &weights_)) {
    // One array may have been granted before the other was refused, so both are given back.
    release();
    return kStatusOutOfMemory;
  }
  for (int64_t i = 0; i < links; ++i) {
    if (from[i] != to[i]) continue;
    nodes_[count_] = from[i];
    weights_[count_] = weights != nullptr ? weights[i] : 1.0;
    ++count_;
  }
  return kStatusOk;
}
