#include "commlib/workers/node_chunks.h"

#include "commlib/base/comm_worker.h"

NodeChunk nodeChunk(int32_t n, int32_t threads, int32_t k) {
  const int64_t q = n / threads;
  // Workers 0 to last take q + 1 items each, the last what is left; later ones none.
  const int64_t last = n > 0 ? (int64_t{n} - 1) / (q + 1) : 0;
  const int64_t start = k <= last ? k * (q + 1) : n;
  const int64_t length = start + q + 1 < n ? q + 1 : n - start;
  return {static_cast<int32_t>(start), static_cast<int32_t>(length)};
}

int32_t splitChunks(CommApp* app, int32_t n) {
  for (int32_t k = 0; k < app->thread_count; ++k) {
    const NodeChunk chunk = nodeChunk(n, app->thread_count, k);
    app->workers[k].chunk_start = chunk.start;
    app->workers[k].chunk_length = chunk.length;
  }
  return 0;
}
