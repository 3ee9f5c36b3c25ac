#include "commlib/merge/small_community_rows.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "community/state/pool_array.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

AdjacencyRecord decode(const uint8_t* at) {
  AdjacencyRecord record;
  nextNodeRecord(&at, &record);
  return record;
}

// The records of one small community in node order (a walk's order); few, so sorted by insertion.
void sort_by_node(const uint8_t** first, const uint8_t** last) {
  for (const uint8_t** p = first + 1; p < last; ++p) {
    const uint8_t* record = *p;
    const int32_t node = decode(record).node;
    const uint8_t** q = p;
    for (; q > first && decode(q[-1]).node > node; --q) *q = q[-1];
    *q = record;
  }
}

// Entries of a small community's nodes, its own label's included.
int64_t entries_of(const SmallRowsWork& work, int32_t j) {
  int64_t entries = 0;
  for (int32_t m = 0; m < work.member_fill[j]; ++m) entries += decode(work.members[work.member_start[j] + m]).count;
  return entries;
}

}  // namespace

int32_t gatherSmallMembers(CommWorker* worker) {
  const CommApp* app = worker->app;
  SmallRowsWork& work = *app->engine_state.small_rows;
  const int32_t* labels = app->labels;
  bool counted = true;
  forEachPage(app->engine_state.page_lists[worker->index], [&](int32_t, const AdjacencyPage* page) {
    const uint8_t* cursor = AdjacencyPage_FirstRecord(page);
    AdjacencyRecord record;
    for (int32_t r = 0; r < page->record_count; ++r) {
      const uint8_t* at = cursor;
      nextNodeRecord(&cursor, &record);
      const int32_t j = work.small_of[labels[record.node]];
      if (j < 0) continue;
      const int32_t slot = __atomic_fetch_add(&work.member_fill[j], 1, __ATOMIC_RELAXED);
      // More nodes than the community's size: the sizes are not the labels'.
      if (slot >= work.member_start[j + 1] - work.member_start[j]) {
        counted = false;
        return false;
      }
      work.members[work.member_start[j] + slot] = at;
    }
    return true;
  });
  return counted ? kStatusOk : kStatusBadArgument;
}

// Written without anything to unwind: a fault the host traps leaves it by a jump.
int32_t buildSmallRows(CommWorker* worker) {
  const CommApp* app = worker->app;
  SmallRowsWork& work = *app->engine_state.small_rows;
  SmallRowsOfWorker& own = work.workers[worker->index];
  const int32_t* labels = app->labels;
  const int32_t first = worker->chunk_start;
  const int32_t end = first + worker->chunk_length;
  int64_t room = 0;
  int64_t longest = 0;
  for (int32_t j = first; j < end; ++j) {
    const int64_t entries = entries_of(work, j);
    room += entries;
    longest = std::max(longest, entries);
  }
  // Each entry's label above, its position below: ascending keys keep equal labels in walk order.
  uint64_t* keys = nullptr;
  double* scratch = nullptr;
  if (longest > std::numeric_limits<uint32_t>::max()) return kStatusOutOfMemory;
  if (!pool_array(worker->pool, room, false, &own.neighbours) || !pool_array(worker->pool, room, false, &own.weights) ||
      !pool_array(worker->pool, longest, false, &keys) || !pool_array(worker->pool, longest, false, &scratch)) {
    host_pool_release(worker->pool, keys);
    return kStatusOutOfMemory;
  }
  int64_t written = 0;
  for (int32_t j = first; j < end; ++j) {
    const int32_t g = work.community_of[j];
    const uint8_t** members = work.members + work.member_start[j];
    const uint8_t** members_end = members + work.member_fill[j];
    sort_by_node(members, members_end);
    uint32_t raw = 0;
    for (const uint8_t** m = members; m < members_end; ++m) {
      const AdjacencyRecord record = decode(*m);
      for (int32_t e = 0; e < record.count; ++e) {
        const int32_t h = labels[record.neighbours[e]];
        if (h == g) continue;
        keys[raw] = uint64_t{static_cast<uint32_t>(h)} << 32 | raw;
        scratch[raw] = record.weights[e];
        ++raw;
      }
    }
    std::sort(keys, keys + raw);
    const int64_t row = written;
    for (uint32_t r = 0; r < raw; ++r) {
      const auto h = static_cast<int32_t>(keys[r] >> 32);
      const double w = scratch[static_cast<uint32_t>(keys[r])];
      if (written > row && own.neighbours[written - 1] == h) {
        own.weights[written - 1] += w;
        continue;
      }
      own.neighbours[written] = h;
      own.weights[written] = w;
      ++written;
    }
    work.row_length[j] = static_cast<int32_t>(written - row);
  }
  own.entries = written;
  host_pool_release(worker->pool, keys);
  host_pool_release(worker->pool, scratch);
  return kStatusOk;
}

int32_t placeSmallRows(CommWorker* worker) {
  const SmallRowsWork& work = *worker->app->engine_state.small_rows;
  const SmallRowsOfWorker& own = work.workers[worker->index];
  if (worker->chunk_length == 0 || own.entries == 0) return kStatusOk;
  const int32_t at = work.row_starts[work.community_of[worker->chunk_start]];
  std::memcpy(work.neighbours + at, own.neighbours, sizeof(int32_t) * static_cast<size_t>(own.entries));
  std::memcpy(work.weights + at, own.weights, sizeof(double) * static_cast<size_t>(own.entries));
  return kStatusOk;
}

void freeSmallRows(CommApp* app, SmallRowsWork* work) {
  if (work->workers == nullptr) return;
  for (int32_t k = 0; k < app->thread_count; ++k) {
    SmallRowsOfWorker& own = work->workers[k];
    host_pool_release(app->workers[k].pool, own.neighbours);
    host_pool_release(app->workers[k].pool, own.weights);
    own.entries = 0;
  }
}
