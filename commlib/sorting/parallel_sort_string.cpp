/*
 * Merges sorted runs through a linked list that holds one current record per run, smallest first.
 * The first records are sorted by quicksort to build the list; then the front record is written
 * out, its node is refilled from the same run and moved to its new place. The caller's run_starts
 * and run_lengths serve as the read positions.
 */
#include "commlib/sorting/parallel_sort_string.h"

#include <cstring>

#include "commlib/sorting/fixed_records.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// A run's current record in the merge list.
struct RunNode {
  RunNode* next;
  int32_t run;
  int32_t unused;
  uint8_t record[8];  // record-width bytes in all; the node is allocated that long
};

size_t node_bytes(int32_t width) {
  const size_t bytes = offsetof(RunNode, record) + static_cast<size_t>(width);
  // Rounds up to a multiple of 8 so that the next node's pointer is aligned: with a 16-byte header
  // and width 10, 26 becomes 32.
  return (bytes + 7) & ~size_t{7};
}

bool runs_fit(int32_t runs, const int32_t* run_lengths, int32_t compare_length, int32_t width, int32_t total) {
  if (runs < 0 || width <= 0 || compare_length < 0 || compare_length > width || total < 0) return false;
  int64_t sum = 0;
  for (int32_t r = 0; r < runs; ++r) {
    // Each run gives up one record before the merge starts, so an empty one would be read past its
    // end.
    if (run_lengths[r] < 1) return false;
    sum += run_lengths[r];
  }
  return sum == total;
}

void take_record(uint8_t* destination, int32_t run, uint8_t** run_starts, int32_t* run_lengths, int32_t width) {
  std::memcpy(destination, run_starts[run], static_cast<size_t>(width));
  run_starts[run] += width;
  --run_lengths[run];
}

// The head node took its run's next record: it moves behind every node whose
// record it exceeds; the new head is returned.
RunNode* reinsert_head(RunNode* head, int32_t compare_length) {
  RunNode* second = head->next;
  if (second == nullptr || compareRecordKeys(head->record, second->record, compare_length) <= 0) return head;
  RunNode* behind = second;
  // Stops before an equal record. A head of 7 before 3, 5, 9 moves behind 5, and 3 becomes the
  // head.
  while (behind->next != nullptr && compareRecordKeys(head->record, behind->next->record, compare_length) > 0)
    behind = behind->next;
  head->next = behind->next;
  behind->next = head;
  return second;
}

}  // namespace

int32_t parallelSortString(int32_t runs, uint8_t** run_starts, int32_t* run_lengths, int32_t compare_length,
                           int32_t record_width, int32_t total, HostPool* pool, uint8_t** out) {
  if (run_starts == nullptr || run_lengths == nullptr || pool == nullptr || out == nullptr ||
      !runs_fit(runs, run_lengths, compare_length, record_width, total))
    return kStatusBadArgument;
  HostPoolGuard call_pool("parallelSortString");
  if (!call_pool) return kStatusOutOfMemory;
  const int64_t width = record_width;
  auto* output = host_pool_alloc_array<uint8_t>(pool, total * width, false);
  if (output == nullptr) return kStatusOutOfMemory;
  *out = output;
  // The 4 extra bytes carry the run number, which moves with the record in the sort but lies
  // outside the compared bytes.
  const int32_t head_width = record_width + 4;
  const size_t node_size = node_bytes(record_width);
  auto* heads = host_pool_alloc_array<uint8_t>(call_pool.get(), int64_t{runs} * head_width, true);
  auto* nodes = host_pool_alloc_array<uint8_t>(call_pool.get(), static_cast<int64_t>(runs * node_size), true);
  auto** order = host_pool_alloc_array<RunNode*>(call_pool.get(), runs, true);
  if (heads == nullptr || nodes == nullptr || order == nullptr) return kStatusOutOfMemory;

  for (int32_t r = 0; r < runs; ++r) {
    uint8_t* head = heads + int64_t{r} * head_width;
    take_record(head, r, run_starts, run_lengths, record_width);
    std::memcpy(head + record_width, &r, 4);
  }
  sortFixedRecords(heads, runs, head_width, compare_length);
  for (int32_t i = 0; i < runs; ++i) {
    const uint8_t* head = heads + int64_t{i} * head_width;
    order[i] = reinterpret_cast<RunNode*>(nodes + i * node_size);
    std::memcpy(order[i]->record, head, static_cast<size_t>(record_width));
    std::memcpy(&order[i]->run, head + record_width, 4);
    // The last node's next is never assigned; it must be null from the allocation to end the list.
    if (i > 0) order[i - 1]->next = order[i];
  }

  RunNode* list = runs > 0 ? order[0] : nullptr;
  int32_t exhausted = 0;
  for (uint8_t* slot = output; exhausted < runs && list != nullptr; slot += width) {
    std::memcpy(slot, list->record, static_cast<size_t>(record_width));
    // The length counts records not yet taken, so zero means the one just written was the run's
    // last and its node leaves the list. Runs 1, 4 and 2 start as the list 1, 2; writing 1 loads
    // 4, writing 2 drops the second run, and 4 comes last.
    if (run_lengths[list->run] == 0) {
      list = list->next;
      ++exhausted;
      continue;
    }
    take_record(list->record, list->run, run_starts, run_lengths, record_width);
    list = reinsert_head(list, compare_length);
  }
  return kStatusOk;
}
