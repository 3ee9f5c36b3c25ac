// Worker command 25: the worker sorts its chunk of the run's rows (chunk
// start and length in rows) by their leading compare-length bytes, in place;
// chunks are disjoint, so the workers sort at once.
#pragma once

#include <cstdint>

struct CommWorker;

int32_t sortChunkRecords(CommWorker* worker);
