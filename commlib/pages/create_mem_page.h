// Command 14: every worker packs the adjacency of its node range into pages
// of a pool of its own, one record per node in node order.
#pragma once

#include <cstdint>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"

// The page size that holds the largest record of m neighbour entries: the record plus 8.
int64_t AdjacencyPage_RecordBytes(int32_t max_neighbours);

// 0, or 0x803fc002 when the pool or a page cannot be had, or a record would
// not fit an int32 page capacity; the pages made stay in the list's pool.
int32_t CreateMemPage(CommWorker* worker);
