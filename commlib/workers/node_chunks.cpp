#include "commlib/workers/node_chunks.h"

#include "commlib/base/comm_worker.h"

int32_t splitChunks(CommApp* app, int32_t n) {
  const int64_t q = n / app->thread_count;
  int64_t s = 0;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    const int64_t length = s + q + 1 < n ? q + 1 : n - s;
    app->workers[k].chunk_start = static_cast<int32_t>(s);
    app->workers[k].chunk_length = static_cast<int32_t>(length);
    s += length;
  }
  return 0;
}
