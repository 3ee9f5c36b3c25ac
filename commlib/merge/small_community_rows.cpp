#include "commlib/merge/small_community_rows.h"

#include <algorithm>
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

// A worker's scratch for one small community at a time: each entry's label
// above its position (ascending keys keep equal labels in walk order) and its weight.
struct RowScratch {
  uint64_t* keys = nullptr;
  double* weights = nullptr;
};

// Room for the largest community of the worker's chunk, from its own pool.
bool take_scratch(CommWorker* worker, const SmallRowsWork& work, RowScratch* scratch) {
  int64_t longest = 0;
  for (int32_t j = worker->chunk_start; j < worker->chunk_start + worker->chunk_length; ++j)
    longest = std::max(longest, entries_of(work, j));
  if (longest > std::numeric_limits<uint32_t>::max()) return false;
  if (pool_array(worker->pool, longest, false, &scratch->keys) &&
      pool_array(worker->pool, longest, false, &scratch->weights))
    return true;
  host_pool_release(worker->pool, scratch->keys);
  return false;
}

void give_scratch(CommWorker* worker, RowScratch* scratch) {
  host_pool_release(worker->pool, scratch->keys);
  host_pool_release(worker->pool, scratch->weights);
}

// Small community j's entries to other communities, sorted: their number.
uint32_t sorted_entries(const SmallRowsWork& work, const int32_t* labels, int32_t j, const RowScratch& scratch) {
  const int32_t g = work.community_of[j];
  const uint8_t** members = work.members + work.member_start[j];
  sort_by_node(members, members + work.member_fill[j]);
  uint32_t raw = 0;
  for (int32_t m = 0; m < work.member_fill[j]; ++m) {
    const AdjacencyRecord record = decode(members[m]);
    for (int32_t e = 0; e < record.count; ++e) {
      const int32_t h = labels[record.neighbours[e]];
      if (h == g) continue;
      scratch.keys[raw] = uint64_t{static_cast<uint32_t>(h)} << 32 | raw;
      scratch.weights[raw] = record.weights[e];
      ++raw;
    }
  }
  std::sort(scratch.keys, scratch.keys + raw);
  return raw;
}

int32_t label_of_key(uint64_t key) { return static_cast<int32_t>(key >> 32); }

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

namespace {

// Hands each small community of the worker's chunk to row with its entries
// sorted in the scratch. Written without anything to unwind: a fault the host
// traps leaves it by a jump.
template <typename RowFn>
int32_t each_sorted_row(CommWorker* worker, RowFn row) {
  const CommApp* app = worker->app;
  SmallRowsWork& work = *app->engine_state.small_rows;
  RowScratch scratch;
  if (!take_scratch(worker, work, &scratch)) return kStatusOutOfMemory;
  for (int32_t j = worker->chunk_start; j < worker->chunk_start + worker->chunk_length; ++j)
    row(work, j, sorted_entries(work, app->labels, j, scratch), scratch);
  give_scratch(worker, &scratch);
  return kStatusOk;
}

}  // namespace

int32_t countSmallRows(CommWorker* worker) {
  return each_sorted_row(worker, [](SmallRowsWork& work, int32_t j, uint32_t raw, const RowScratch& scratch) {
    int32_t distinct = 0;
    for (uint32_t r = 0; r < raw; ++r)
      if (r == 0 || label_of_key(scratch.keys[r]) != label_of_key(scratch.keys[r - 1])) ++distinct;
    work.row_length[j] = distinct;
  });
}

int32_t writeSmallRows(CommWorker* worker) {
  return each_sorted_row(worker, [](SmallRowsWork& work, int32_t j, uint32_t raw, const RowScratch& scratch) {
    int32_t at = work.row_starts[work.community_of[j]] - 1;
    for (uint32_t r = 0; r < raw; ++r) {
      const double w = scratch.weights[static_cast<uint32_t>(scratch.keys[r])];
      if (r > 0 && label_of_key(scratch.keys[r]) == label_of_key(scratch.keys[r - 1])) {
        work.weights[at] += w;
        work.entries[at] += 1.0;
        continue;
      }
      ++at;
      work.neighbours[at] = label_of_key(scratch.keys[r]);
      work.weights[at] = w;
      work.entries[at] = 1.0;
    }
  });
}
