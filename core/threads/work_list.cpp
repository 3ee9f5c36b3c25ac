/*
 * Builds a set of fixed-capacity integer lists and fills them in turn, either with the numbers 0
 * to n - 1 or with keys from an array of pairs. Dealing appends to what a list already holds and
 * nothing here empties a list, so two deals into one set add up. No lock is taken, so dealing must
 * not overlap with other threads using the lists.
 */
#include "core/threads/work_list.h"

#include <algorithm>

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

WorkList* WorkList_Create(GraphExtSettings* settings, int32_t list_count, int32_t capacity, int32_t* status) {
  if (settings == nullptr || settings->pool == nullptr || list_count < 1 || capacity < 0) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  auto* lists = static_cast<WorkList*>(host_pool_alloc(settings->pool, sizeof(WorkList), true));
  if (lists != nullptr) {
    lists->entries =
        static_cast<WorkListEntry*>(host_pool_alloc(settings->pool, sizeof(WorkListEntry) * list_count, true));
  }
  if (lists == nullptr || lists->entries == nullptr) {
    if (lists != nullptr) host_pool_free(settings->pool, lists);
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  // Set before the item arrays are made, because WorkList_Free walks this many entries when one of
  // them fails; the zero-filled entries let it pass over those not yet made.
  lists->count = list_count;
  lists->capacity = capacity;
  for (int32_t k = 0; k < list_count; ++k) {
    // At least one slot so that an empty list still has an array.
    const size_t room = sizeof(int32_t) * static_cast<size_t>(std::max(capacity, 1));
    lists->entries[k].items = static_cast<int32_t*>(host_pool_alloc(settings->pool, room, false));
    if (lists->entries[k].items == nullptr) {
      WorkList_Free(settings, lists);
      *status = kStatusOutOfMemory;
      return nullptr;
    }
  }
  return lists;
}

int32_t WorkList_DealRoundRobin(WorkList* lists, int32_t n, int32_t list_count) {
  if (lists == nullptr || n < 0 || list_count < 1 || list_count > lists->count) return kStatusBadArgument;
  for (int32_t k = 0; k < list_count; ++k) {
    // The first n % list_count lists get one item more: 10 items over 4 lists give 3, 3, 2, 2. A
    // separate pass checks each list before the first item is written.
    const int64_t receives = n / list_count + (k < n % list_count ? 1 : 0);
    if (lists->entries[k].item_count + receives > lists->capacity) return kStatusBadArgument;
  }
  for (int32_t i = 0; i < n; ++i) {
    WorkListEntry& entry = lists->entries[i % list_count];
    entry.items[entry.item_count++] = i;
  }
  return kStatusOk;
}

int32_t WorkList_DealBySize(WorkList* lists, const IntPair* pairs, int32_t pair_count, int32_t size_limit,
                            int32_t list_count) {
  if (lists == nullptr || pairs == nullptr || list_count < 1 || list_count > lists->count) return 0;
  int32_t dealt = 0;
  // Ends at the first pair above the limit without looking further: with a limit of 10, counts 4,
  // 9, 12, 3 deal two pairs. Small pairs are all reached only when the counts ascend.
  while (dealt < pair_count && pairs[dealt].second <= size_limit) {
    WorkListEntry& entry = lists->entries[dealt % list_count];
    // Breaking here, rather than trying another list, keeps the dealt pairs a prefix, so the
    // undealt ones start at pairs[dealt].
    if (entry.item_count >= lists->capacity) break;
    entry.items[entry.item_count++] = pairs[dealt].first;
    ++dealt;
  }
  return dealt;
}

void WorkList_Free(GraphExtSettings* settings, WorkList* lists) {
  if (lists == nullptr || settings == nullptr) return;
  if (lists->entries != nullptr) {
    for (int32_t k = 0; k < lists->count; ++k)
      if (lists->entries[k].items != nullptr) host_pool_free(settings->pool, lists->entries[k].items);
    host_pool_free(settings->pool, lists->entries);
  }
  host_pool_free(settings->pool, lists);
}
