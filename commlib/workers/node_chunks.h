// Contiguous chunks of n items, one per worker in worker order: q = n / T,
// a worker gets q + 1 items while that leaves items over, else the rest
// (12 items on 4 workers: 4, 4, 4, 0).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct NodeChunk {
  int32_t start;
  int32_t length;
};

// Worker k's chunk of n items among `threads` workers (at least 1).
NodeChunk nodeChunk(int32_t n, int32_t threads, int32_t k);

// Writes every worker's chunk start and length; the thread count is at least 1.
int32_t splitChunks(CommApp* app, int32_t n);
